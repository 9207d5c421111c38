#pragma once
// The page of one community: the information card (edited in place and
// saved online), the lot counters with the new-lot shortcuts, and the
// builders, assignments and aliases cards; administrators delete a
// community without lots from its header.

#include <QPointer>
#include <memory>

#include "widgets/detail_page.h"

namespace veltrix {

class CommunityDetailController;
class DetailBody;
class DetailItem;

class CommunityDetailView : public DetailPage {
  Q_OBJECT

 public:
  explicit CommunityDetailView(std::shared_ptr<CommunityDetailController> controller, QWidget* parent = nullptr);

  QWidget* deleteButton() const { return delete_; }
  // The information card's content, rebuilt on each change of mode or data.
  QWidget* infoContent() const { return infoContent_; }
  bool bodyShown() const { return bodyShown_; }
  // The responsive body, once the community has been read.
  DetailBody* body() const { return body_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildBody();
  QWidget* buildFooter();
  void bindController();
  void showBody(bool found);
  void buildInfo();
  // Where the keyboard goes once the information card is built again.
  enum class FocusAfterBuild { none, firstField, editButton };
  void placeFocusAfterBuild();
  QWidget* buildCounters(QWidget* parent);
  QWidget* buildChips(QWidget* parent);
  void refreshFooter() override;
  QWidget* editHome() const override { return editIcon_; }
  QList<QWidget*> readingOrder() const override { return readingOrder_; }
  void refreshDeleteControls();
  // Whether the counters and the new-lot buttons fit one row of the card.
  bool countersFitOneRow() const;
  void applyWidth();

  // Shared: queued answers can reach the view after its route let go.
  std::shared_ptr<CommunityDetailController> controllerShare_;
  CommunityDetailController& controller_;
  QWidget* delete_ = nullptr;
  DetailBody* body_ = nullptr;
  QWidget* infoHolder_ = nullptr;
  QWidget* infoBody_ = nullptr;
  QPointer<QWidget> infoContent_;
  QWidget* editIcon_ = nullptr;
  QWidget* smallDelete_ = nullptr;
  QList<QWidget*> readingOrder_;
  FocusAfterBuild focusAfterBuild_ = FocusAfterBuild::none;
  bool bodyShown_ = false;
  bool counterRow_ = true;
};

}  // namespace veltrix
