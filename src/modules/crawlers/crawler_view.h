#pragma once
// The crawler review page: the pending and ignored findings in two tabs
// with their counts, and the finding under review with the four decisions
// (alias to an existing community, create a community, ignore, delete).
// The page makes its own controller.

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QTabWidget;

namespace veltrix {

class BusyButton;
class CrawlerController;

class CrawlerView : public QWidget {
  Q_OBJECT

 public:
  explicit CrawlerView(QWidget* parent = nullptr);
  ~CrawlerView() override;

  CrawlerController& controller() const { return *controller_; }
  QTabWidget* tabs() const { return tabs_; }
  QListView* pendingList() const { return pendingList_; }
  QListView* ignoredList() const { return ignoredList_; }
  QWidget* detailPane() const { return detail_; }
  BusyButton* submitButton() const { return submit_; }
  QLabel* footerMessage() const { return message_; }
  bool showsFailure() const;
  bool showsPanes() const;

 private:
  QWidget* buildBody();
  QWidget* buildListCard();
  QWidget* buildDetailCard();
  void bindController();
  void fillLists();
  void markSelectedRows();
  void rebuildDetail();
  void refreshFooter();

  std::shared_ptr<CrawlerController> controller_;
  QStackedWidget* stack_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* failure_ = nullptr;
  QWidget* panes_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QListView* pendingList_ = nullptr;
  QListView* ignoredList_ = nullptr;
  QStandardItemModel* pendingModel_ = nullptr;
  QStandardItemModel* ignoredModel_ = nullptr;
  QWidget* detailHolder_ = nullptr;
  QPointer<QWidget> detail_;
  QWidget* footer_ = nullptr;
  QLabel* message_ = nullptr;
  BusyButton* submit_ = nullptr;
  QString detailKey_;
};

}  // namespace veltrix
