#pragma once
// The page of one community: the information card (edited in place and
// saved online), the lot counters with the new-lot shortcuts, and the
// builders, assignments and aliases cards; administrators delete a
// community without lots from its header.

#include <QPointer>
#include <memory>
#include <QWidget>

namespace veltrix {

class CommunityDetailController;
class ContentDetailHeader;
class ContentFooter;
class DetailBody;
class DetailItem;

class CommunityDetailView : public QWidget {
  Q_OBJECT

 public:
  explicit CommunityDetailView(std::shared_ptr<CommunityDetailController> controller, QWidget* parent = nullptr);

  ContentDetailHeader* header() const { return header_; }
  ContentFooter* footer() const { return footer_; }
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
  QWidget* buildCounters(QWidget* parent);
  QWidget* buildChips(QWidget* parent);
  void refreshFooter();
  void refreshDeleteControls();

  // Shared: queued answers can reach the view after its route let go.
  std::shared_ptr<CommunityDetailController> controllerShare_;
  CommunityDetailController& controller_;
  ContentDetailHeader* header_ = nullptr;
  ContentFooter* footer_ = nullptr;
  QWidget* delete_ = nullptr;
  QWidget* bodyHolder_ = nullptr;
  DetailBody* body_ = nullptr;
  QWidget* infoHolder_ = nullptr;
  QWidget* infoBody_ = nullptr;
  QPointer<QWidget> infoContent_;
  QWidget* editIcon_ = nullptr;
  QWidget* cancel_ = nullptr;
  QWidget* save_ = nullptr;
  QWidget* smallDelete_ = nullptr;
  bool bodyShown_ = false;
};

}  // namespace veltrix
