#pragma once
// The "Stage Tracking" card of a lot's page: one row for every stage, trade
// and date column that the user's lot-grid configuration shows, in its
// order, each with the lot's shown value (a queued one marked by the red
// corner), edited in place through the same column definitions as the
// grid; then the "Lot Complete" card, always there. The header warns
// "Status overdue" for an overdue lot.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "model/lot_grid_config.h"

class QCheckBox;
class QLabel;

namespace veltrix {

class CardSection;
class ColumnDefinition;
class LotDetailController;
class Popover;

// A status cell of a stage or trade: paints the shown status like the grid
// and opens the status editor below itself on a click, Enter or Space. A
// button to a screen reader, named by its stage and the shown status.
class StatusCell : public QAbstractButton {
  Q_OBJECT
 public:
  StatusCell(const ColumnDefinition& column, std::shared_ptr<LotDetailController> controller,
             QWidget* parent = nullptr);
  Popover* openEditor();
  const ColumnDefinition& column() const { return column_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const ColumnDefinition& column_;
  std::weak_ptr<LotDetailController> controller_;
};

// The check box of HVAC, Order Entry and Lot Complete with its date.
class ToggleCell : public QWidget {
  Q_OBJECT
 public:
  ToggleCell(const ColumnDefinition& column, std::shared_ptr<LotDetailController> controller,
             bool alwaysEnabled = false, QWidget* parent = nullptr);
  QCheckBox* checkBox() const { return box_; }
  QString dateText() const;
  bool isPending() const { return pending_; }
  bool isNotSent() const { return notSent_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void toggled();

  const ColumnDefinition& column_;
  std::weak_ptr<LotDetailController> controller_;
  QCheckBox* box_;
  QLabel* date_;
  bool pending_ = false;
  bool notSent_ = false;
};

class StatusSection : public QWidget {
  Q_OBJECT
 public:
  explicit StatusSection(std::shared_ptr<LotDetailController> controller, QWidget* parent = nullptr);

  CardSection* card() const { return card_; }
  // The labels of the stage card's rows, in order (empty before the first read).
  QStringList rowLabels() const;
  QWidget* rowValue(const QString& label) const;
  QWidget* stagesCard() const { return rows_; }
  QWidget* lotCompleteCard() const { return lotComplete_; }
  bool isOverdueShown() const;
  bool hasRows() const { return rows_ != nullptr; }

 Q_SIGNALS:
  // The stage rows were made again: its page puts them back in its Tab order.
  void controlsRebuilt();

 private:
  void reloadColumns();
  void showRows();
  void buildRows();

  std::shared_ptr<LotDetailController> controller_;
  CardSection* card_;
  QWidget* body_;
  QWidget* warning_;
  QPointer<QWidget> rows_;
  QPointer<QWidget> lotComplete_;
  std::optional<LotGridConfig> config_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~StatusSection() override { *alive_ = false; }
};

}  // namespace veltrix
