#pragma once
// The page of "/lots": the header with the query's label, its filter and the
// completed-lot switch; the grid of lots (or its loading, empty and error
// texts); the notes drawer over it; in-window popovers for the status
// editors and the community actions.

#include <QWidget>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "modules/lotgrid/lot_grid_model.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace veltrix {

class LotGridController;
class LotGridDrawer;
class LotGridTable;
class Popover;

class LotGridView : public QWidget {
  Q_OBJECT
 public:
  explicit LotGridView(std::shared_ptr<LotGridController> controller, QWidget* parent = nullptr);
  ~LotGridView() override;

  LotGridTable* table() const { return table_; }
  LotGridModel& model() { return model_; }
  LotGridDrawer* drawer() const { return drawer_; }
  // The open popover, if any.
  Popover* popover() const;
  QLabel* messageLine() const { return message_; }
  // Shown while the grid holds only the first communities' lots.
  QLabel* loadingMoreSign() const { return loadingMore_; }

  static constexpr int kScrollDelayMs = 150;
  static constexpr int kScrollAnimationMs = 300;

 private:
  QWidget* buildHeader();
  QWidget* buildFilter();
  QWidget* buildDataArea();
  void buildDrawer();
  void bindController();

  void rebuildData();
  void showResult();
  // "Loading more lots..." while the grid holds part of the list.
  void showLoadingMore();
  void refreshHeader();
  // The empty or the error section, built the first time either shows.
  void showSection(QWidget*& section, const std::function<QWidget*()>& build);
  // The users of the "Lots assigned to" drop-down, the chosen one current.
  void fillUserFilter();
  void openEditor(const QModelIndex& index, QRect cell);
  void openCommunityMenu(std::int64_t communityId, QPoint globalPos);
  void openPhoneFilter();
  void submit(const QModelIndex& index, const ColumnValue& value);
  void scrollToJobSite();
  // Opens the lot creation dialog for the community and scrolls to the lot it created.
  QCoro::Task<> createLots(std::int64_t communityId, bool rangeMode);

  // The view keeps its controller while it lives: the route removes the
  // controller on leaving, and queued signals may still reach the page.
  std::shared_ptr<LotGridController> keep_;
  LotGridController& controller_;
  LotGridModel model_;
  QWidget* header_ = nullptr;
  QLabel* headerLabel_ = nullptr;
  QWidget* filter_ = nullptr;
  // The user drop-down of the filter shown, if it is one.
  QComboBox* userFilter_ = nullptr;
  QPushButton* hideCompleted_ = nullptr;
  QToolButton* phoneFilter_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* loadingMore_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* gridBox_ = nullptr;
  QWidget* empty_ = nullptr;
  QWidget* error_ = nullptr;
  LotGridTable* table_ = nullptr;
  LotGridDrawer* drawer_ = nullptr;
  bool drawn_ = false;
  double openingOffset_ = 0;
};

}  // namespace veltrix
