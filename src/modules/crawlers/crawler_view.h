#pragma once
// The crawler review page: the pending and ignored findings in two tabs
// with their counts, and the finding under review with the four decisions
// (alias to an existing community, create a community, ignore, delete).
// The route makes its controller. The list card takes a third of the
// width and the detail card the rest; the detail is built once and shows
// each change of the finding under review in place, so the control a user
// works stays where it is and keeps the keys. No text is cut at any window
// size: the list's rows and the detail's texts wrap, and the detail scrolls
// when its lines need more height than the card has.

#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QScrollArea;
class QStackedWidget;
class QStandardItemModel;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace veltrix {

class BusyButton;
class CardSection;
class CrawlerController;
class SearchChooseField;
struct CrawlerCommunityConfig;
enum class CrawlerChoice;

class CrawlerView : public QWidget {
  Q_OBJECT

 public:
  explicit CrawlerView(std::shared_ptr<CrawlerController> controller, QWidget* parent = nullptr);
  ~CrawlerView() override;

  CrawlerController& controller() const { return *controller_; }
  // The Pending and Ignored tabs over the one list, which shows the chosen tab's findings.
  QTabBar* tabs() const { return tabs_; }
  QListView* list() const { return list_; }
  QWidget* detailPane() const { return detail_; }
  BusyButton* submitButton() const { return submit_; }
  QLabel* footerMessage() const { return message_; }
  bool showsFailure() const;
  bool showsPanes() const;

 private:
  // One decision of the detail: its header (the check box, the title and
  // the expand control, each of which chooses it) and what it asks for.
  struct ChoicePanel {
    CrawlerChoice choice;
    QCheckBox* check = nullptr;
    QLabel* title = nullptr;
    QToolButton* expand = nullptr;
    QWidget* body = nullptr;
  };

  QWidget* buildBody();
  CardSection* buildListCard();
  CardSection* buildDetailCard();
  void buildFacts(QVBoxLayout* column);
  void buildChoices(QVBoxLayout* column);
  QWidget* buildAliasBody();
  QWidget* buildCreateBody();
  ChoicePanel buildChoicePanel(CrawlerChoice choice, const QString& name, QWidget* body, QVBoxLayout* column);
  QWidget* buildFooter();
  void bindController();
  void showTab(int index);
  void fillList();
  void showCounts();
  // The tab's title with the number of findings on it.
  void showCount(int tab, int count);
  void markSelectedRows();
  void showDetail();
  void showFacts(const CrawlerCommunityConfig& config);
  void showChoices(const CrawlerCommunityConfig& config);
  void refreshFooter();

  std::shared_ptr<CrawlerController> controller_;
  QStackedWidget* stack_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* failure_ = nullptr;
  QWidget* panes_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QListView* list_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  QStackedWidget* detailStack_ = nullptr;
  QWidget* noSelection_ = nullptr;
  QScrollArea* detailScroll_ = nullptr;
  QWidget* detail_ = nullptr;
  QLabel* builderName_ = nullptr;
  QLabel* communityName_ = nullptr;
  QLabel* onlyMarket_ = nullptr;
  QComboBox* markets_ = nullptr;
  SearchChooseField* existing_ = nullptr;
  QLineEdit* enteredName_ = nullptr;
  QLabel* aliasRow_ = nullptr;
  std::array<ChoicePanel, 4> choices_{};
  // The finding the detail shows, to refill the market choices only when it changes.
  std::optional<qlonglong> shownFinding_;
  QWidget* footer_ = nullptr;
  QLabel* message_ = nullptr;
  BusyButton* submit_ = nullptr;
};

}  // namespace veltrix
