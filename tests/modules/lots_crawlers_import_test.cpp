// Offline lot creation, the crawler review and the CSV lot import, on a
// real database file and the stand-in service on loopback.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "community_fixture.h"
#include "controllers/local_state.h"
#include "controllers/navigation_controller.h"
#include "core/service_locator.h"
#include "helpers/safe_file_name.h"
#include "modules/community/community_detail_controller.h"
#include "modules/community/lot_create_dialog.h"
#include "modules/crawlers/crawler_controller.h"
#include "modules/crawlers/crawler_row_delegate.h"
#include "modules/crawlers/crawler_view.h"
#include "modules/import/import_controller.h"
#include "modules/import/import_view.h"
#include "support/accessibility_check.h"
#include "support/layout_check.h"
#include "support/scripted_file_chooser.h"
#include "support/user_input.h"
#include "widgets/colors.h"
#include "widgets/keyboard.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix::test {
namespace {

using namespace std::chrono_literals;

// Drives lot creation, the crawler review and the CSV import through their controllers and
// widgets, and checks the local database and the requests a fake service received. The fixtures
// build on CommunityPageTest, which brings the database, the dispatcher, the service and the
// navigation. An answer is registered before the step that asks for it. Coroutines are run to
// their end with run, or spawned and followed with waitUntil where the test has to act while they
// are suspended. Keys go to the focused widget, so tests using them show the view active and wait
// for it first.
class LotCreateTest : public CommunityPageTest {
 protected:
  // Makes the controller in range mode. With no pad width given, numbers are padded to four
  // digits.
  std::unique_ptr<LotCreateDialogController> range(std::optional<std::int64_t> pad = std::nullopt) {
    return std::make_unique<LotCreateDialogController>(IdName{10, QStringLiteral("Oak Hill")},
                                                       IdName{100, QStringLiteral("Acme")}, IdentifierMethod::lotBlock,
                                                       true, pad, LotCreateServices{*db, *dispatcher});
  }
  // The same community and builder in single-lot mode, where the identifier method can vary.
  std::unique_ptr<LotCreateDialogController> single(IdentifierMethod method,
                                                    std::optional<std::int64_t> pad = std::nullopt) {
    return std::make_unique<LotCreateDialogController>(IdName{10, QStringLiteral("Oak Hill")},
                                                       IdName{100, QStringLiteral("Acme")}, method, false, pad,
                                                       LotCreateServices{*db, *dispatcher});
  }
};

// The ids are made on the device before the service knows the lot, so two calls must not agree.
// Each character is one of 64, or 6 bits, which gives 21 * 6 = 126 bits.
TEST(ClientIds, AreTwentyOneCharactersOfTheUrlSafeAlphabet) {
  const QString a = newClientId();
  EXPECT_EQ(a.size(), 21);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{21}$")).match(a).hasMatch());
  EXPECT_NE(a, newClientId());
}

// One typed range and what the dialog makes of it. An accepted range has a preview, a refused one
// has an error and an unfinished one has neither, so preview and error are never both set.
struct RangeCase {
  const char* start;
  const char* end;
  std::optional<std::int64_t> pad;
  bool enabled;
  const char* preview;
  const char* error;
};

class LotRangeTest : public LotCreateTest, public ::testing::WithParamInterface<RangeCase> {};

// The state is read right after the two handlers, with no wait in between, so the handlers must
// have settled it by the time they return.
TEST_P(LotRangeTest, PreviewErrorAndSaveFollowTheRange) {
  const RangeCase& r = GetParam();
  auto c = range(r.pad);
  c->onLotStartChanged(QString::fromUtf8(r.start));
  c->onLotEndChanged(QString::fromUtf8(r.end));
  EXPECT_EQ(c->state.enable.get(), r.enabled);
  EXPECT_EQ(c->preview.get(), QString::fromUtf8(r.preview));
  EXPECT_EQ(c->state.errorText.get(), QString::fromUtf8(r.error));
}

// A range counts both ends and holds at most 333 lots, so 1 to 333 passes and 1 to 334 does not.
// It starts at 1 or above and may not run backwards, but a single lot, 7 to 7, is fine. An empty
// end is not reported as an error yet. Typed zeros do not add to the padding: "01" becomes 0001,
// or 000001 with a pad width of 6.
INSTANTIATE_TEST_SUITE_P(
    Ranges, LotRangeTest,
    ::testing::Values(RangeCase{"1", "333", std::nullopt, true, "333 lots will be created from 0001 - 0333", ""},
                      RangeCase{"1", "334", std::nullopt, false, "", "Invalid lot range"},
                      RangeCase{"0", "5", std::nullopt, false, "", "Invalid lot range"},
                      RangeCase{"9", "5", std::nullopt, false, "", "Invalid lot range"},
                      RangeCase{"", "5", std::nullopt, false, "", ""},
                      RangeCase{"01", "12", 4, true, "12 lots will be created from 0001 - 0012", ""},
                      RangeCase{"01", "12", 6, true, "12 lots will be created from 000001 - 000012", ""},
                      RangeCase{"7", "7", std::nullopt, true, "1 lots will be created from 0007 - 0007", ""}));

// Lots 1 to 12 must give twelve rows and one queued create item for each; a lot stored without its
// item would never be sent.
TEST_F(LotCreateTest, ARangeIsStoredWithItsOutboxItemsInOneBatch) {
  addOrganisation();
  auto c = range();
  c->onBlockChanged(QStringLiteral("B"));
  c->onLotStartChanged(QStringLiteral("1"));
  c->onLotEndChanged(QStringLiteral("12"));
  ASSERT_TRUE(run(c->saveLot()));
  EXPECT_TRUE(c->rangeCreated);
  EXPECT_EQ(count(QStringLiteral("JobSite")), 12);
  EXPECT_EQ(count(QStringLiteral("OutgoingItem"), QStringLiteral("type = 'JobSiteCreate' AND outgoing_type = 0")), 12);
  // The last lot shows how its fields belong together: the padded text 0012, the number 12 kept
  // apart from it, and the identifier joined from the padded lot and the block.
  EXPECT_EQ(count(QStringLiteral("JobSite"),
                  QStringLiteral("lot = '0012' AND lot_numeric = 12 AND block = 'B' AND identifier = '0012-B' AND "
                                 "sync_status = 0 AND identifier_method = 2")),
            1);
}

TEST_F(LotCreateTest, ASingleLotIsPaddedAndADuplicateStoresNothing) {
  addOrganisation();
  auto c = single(IdentifierMethod::lotBlock);
  // No lot number has been entered yet, so there is nothing to save.
  EXPECT_FALSE(c->state.enable.get());
  c->onLotChanged(QStringLiteral("12"));
  c->onBlockChanged(QStringLiteral("B"));
  EXPECT_EQ(c->preview.get(), QStringLiteral("Lot will be created as 0012"));
  ASSERT_TRUE(run(c->saveLot()));
  EXPECT_EQ(c->createdLotId.size(), 21);
  EXPECT_EQ(count(QStringLiteral("JobSite"), QStringLiteral("identifier = '0012-B' AND lot_numeric = 12")), 1);

  auto again = single(IdentifierMethod::lotBlock);
  again->onLotChanged(QStringLiteral("12"));
  again->onBlockChanged(QStringLiteral("B"));
  // The same lot and block in the same community are refused. The save returns false and sets the
  // sentence, and both counts stay at 1, so neither a second lot nor an outbox item without a lot
  // is left behind.
  EXPECT_FALSE(run(again->saveLot()));
  EXPECT_EQ(again->state.errorText.get(), QStringLiteral("Failed to create new lot. Duplicate data."));
  EXPECT_EQ(count(QStringLiteral("JobSite")), 1);
  EXPECT_EQ(count(QStringLiteral("OutgoingItem")), 1);

  // A lot with a letter in it is not padded and has no numeric value. The preview, which announces
  // the padded form, stays empty, but the lot can still be saved as typed.
  auto text = single(IdentifierMethod::lotBlock);
  text->onLotChanged(QStringLiteral("A12"));
  EXPECT_TRUE(text->preview.get().isEmpty());
  ASSERT_TRUE(run(text->saveLot()));
  EXPECT_EQ(count(QStringLiteral("JobSite"), QStringLiteral("lot = 'A12' AND lot_numeric IS NULL")), 1);
}

// Division 1 carries the pad width 6 for builder 100, so 7 becomes 000007. The width is a minimum
// and never cuts: the eight digits of 00000007 stay as they are.
TEST_F(LotCreateTest, ThePadWidthComesFromTheBuildersDivisions) {
  addOrganisation();
  addDivision(1, 6, 100);
  auto c = single(IdentifierMethod::lotBlock);
  // Looking up the builder's divisions is a task, so the new width holds only once it has
  // finished.
  run(c->onSelectedAccountChanged(IdName{100, QStringLiteral("Acme")}));
  c->onLotChanged(QStringLiteral("7"));
  EXPECT_EQ(c->getFormattedLot(), QStringLiteral("000007"));
  c->onLotChanged(QStringLiteral("00000007"));
  EXPECT_EQ(c->getFormattedLot(), QStringLiteral("00000007"));
  // With the builder taken away the lot can no longer be saved, although its number is still
  // entered.
  run(c->onSelectedAccountChanged(std::nullopt));
  EXPECT_FALSE(c->state.enable.get());
}

TEST_F(LotCreateTest, TheDialogOpensWithTheOnlyBuilderAndOpensTheNewLotAfterwards) {
  addOrganisation();
  // Captures nothing and takes the services as a parameter. A coroutine copies its parameters into
  // its own frame, whereas captures stay in the lambda object and are gone when that is.
  auto opening = [](LotCreateServices services) -> QCoro::Task<QString> {
    auto making = LotCreateDialogController::forCommunity(services, 10, false);
    auto controller = co_await std::move(making);
    auto showing = openCreateLotDialog(std::move(controller), true);
    co_return co_await std::move(showing);
  };
  QString created;
  bool done = false;
  // This one does capture by reference, so the lambda and the locals it writes to must outlive the
  // spawned coroutine. Waiting for done further down sees to that.
  auto drive = [&]() -> QCoro::Task<> {
    auto task = opening(LotCreateServices{*db, *dispatcher});
    created = co_await std::move(task);
    done = true;
  };
  // Spawned and not run to its end, because the dialog waits for keys that the test itself sends
  // next.
  spawn(drive());
  QWidget* body = waitForDialogBody(QStringLiteral("lotCreateBody"));
  ASSERT_NE(body, nullptr);
  auto* builder = body->findChild<SearchChooseField*>(QStringLiteral("builderField"));
  ASSERT_NE(builder, nullptr);
  // The community has a single builder, which is filled in without being asked for.
  EXPECT_EQ(builder->choice(), QStringLiteral("Acme"));
  auto* lot = body->findChild<QLineEdit*>(QStringLiteral("Lot"));
  ASSERT_NE(lot, nullptr);
  QTest::keyClicks(lot, QStringLiteral("5"));
  // Return in the lot field saves, closes the dialog and lets the coroutine finish with the new
  // lot's id.
  QTest::keyClick(lot, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(created.size(), 21);
  EXPECT_EQ(currentPath(), QStringLiteral("/lots/detail"));
  // The opened page must be given the same id that the dialog returned.
  EXPECT_EQ(currentArgument().toString(), created);
  EXPECT_EQ(count(QStringLiteral("JobSite"), QStringLiteral("lot = '0005'")), 1);
}

// A range created from the community page opens that community's lot grid;
// once the page is gone, the range stays where it is.
TEST_F(LotCreateTest, ARangeFromTheCommunityPageOpensItsLotGridWhileThePageIsOpen) {
  addOrganisation();
  for (const bool pageOpen : {true, false}) {
    SCOPED_TRACE(pageOpen ? "page open" : "page gone");
    navigation->go(QStringLiteral("/community"));
    // Held by a shared pointer so that the second round can let go of it while its dialog is still
    // open.
    auto page = std::make_shared<CommunityDetailController>(10, orgServices());
    ASSERT_TRUE(run(page->getCommunityData()).has_value());
    bool done = false;
    // The task comes in as a parameter and so lives in the coroutine's frame. The lambda captures
    // only done, and each round waits for that before the lambda goes out of scope.
    auto drive = [&done](QCoro::Task<std::shared_ptr<LotCreateDialogController>> making) -> QCoro::Task<> {
      auto controller = co_await std::move(making);
      auto showing = openCreateLotDialog(std::move(controller), true);
      co_await std::move(showing);
      done = true;
    };
    spawn(drive(page->lotCreateDialog(true)));
    QWidget* body = waitForDialogBody(QStringLiteral("lotCreateBody"));
    ASSERT_NE(body, nullptr);
    // From here on the dialog has no page behind it. Saving must still store the lots, but must
    // not move the user to another page.
    if (!pageOpen) page.reset();
    ASSERT_TRUE(test::waitForFocusInside(body)) << test::describeFocus();
    ASSERT_NE(test::tabToNamed(QStringLiteral("Lot start")), nullptr) << test::describeFocus();
    // Each round its own lots: a lot made twice is refused.
    test::typeText(pageOpen ? QStringLiteral("1") : QStringLiteral("4"));
    ASSERT_NE(test::tabToNamed(QStringLiteral("Lot end")), nullptr) << test::describeFocus();
    test::typeText(pageOpen ? QStringLiteral("3") : QStringLiteral("6"));
    test::pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return done; })) << test::describeFocus();
    // Both rounds write to the same database: lots 1 to 3 give three, and lots 4 to 6 bring the
    // count to six.
    EXPECT_EQ(count(QStringLiteral("JobSite"), QStringLiteral("community_id = 10")), pageOpen ? 3 : 6);
    EXPECT_EQ(currentPath(), pageOpen ? QStringLiteral("/lots") : QStringLiteral("/community"));
    if (pageOpen) {
      // The query carries the community's id and name, so the grid opens on that community alone.
      EXPECT_EQ(state->lotGridQuery.get(), LotGridQuery(CommunityLotGridQuery{10, QStringLiteral("Oak Hill")}));
    }
  }
}

// The dates and user ids are fixed values that fill the record; no test here looks at them.
CrawlerCommunity finding(std::int64_t id, const QString& builder, const QString& community,
                         std::vector<QString> markets,
                         CrawlerCommunityStatus status = CrawlerCommunityStatus::pending) {
  return CrawlerCommunityBuilder()
      .crawlerCommunityId(id)
      .builderName(builder)
      .communityName(community)
      .marketChoices(wire::List<QString>(markets))
      .status(status)
      .createdAt(Timestamp::fromUnixSeconds(0, true))
      .createdBy(1)
      .updatedAt(Timestamp::fromUnixSeconds(0, true))
      .updatedBy(1)
      .build();
}

// A finding of "Acme" named "Found <id>".
CrawlerCommunity finding(std::int64_t id, std::vector<QString> markets,
                         CrawlerCommunityStatus status = CrawlerCommunityStatus::pending) {
  return finding(id, QStringLiteral("Acme"), QStringLiteral("Found %1").arg(id), std::move(markets), status);
}

// Adds a navigation controller, whose pending and ignored counts the crawler page sets.
class CrawlerTest : public CommunityPageTest {
 protected:
  void SetUp() override {
    CommunityPageTest::SetUp();
    // Put into the locator before a test makes its crawler controller, because that one takes its
    // services from the locator.
    rail = &locator().emplace<NavigationController>();
  }
  // Points at the object the locator holds; the fixture does not delete it.
  NavigationController* rail = nullptr;

  // The page's controller as its route makes it.
  static std::shared_ptr<CrawlerController> crawlerController() {
    return std::make_shared<CrawlerController>(CrawlerServices::fromLocator());
  }

  // The page shown at that size with the first finding of the list under
  // review, chosen with a click on its row.
  void reviewFirstFinding(CrawlerView& view, QSize size) {
    // A failed ASSERT in here only leaves this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    view.resize(size);
    ASSERT_TRUE(showActive(&view));
    // The rows exist only once the service has answered and the panes are shown, so the click has
    // to wait for that.
    ASSERT_TRUE(waitUntil([&] { return view.showsPanes(); }));
    clickOnItem(view.list(), view.list()->model()->index(0, 0));
    ASSERT_TRUE(waitUntil([&] { return view.controller().selectedCrawlerConfig.get().has_value(); }));
  }

  // The service lists these findings, pending and ignored ones ("Found <id>" by "Acme").
  void serve(const std::vector<CrawlerCommunity>& findings) {
    // The JSON is put together as plain text without escaping, so names and markets given here
    // must not hold quotes or backslashes.
    QStringList rows;
    for (const auto& entry : findings) {
      QStringList markets;
      for (const QString& market : entry.marketChoices()) markets << QStringLiteral("\"%1\"").arg(market);
      // Each arg call fills the lowest markers still open: the id takes %1, the three texts take
      // %2 to %4 in one pass and the status takes %5. The calls must therefore stay in the order
      // of the numbers.
      rows << QStringLiteral(R"({"crawler_community_id":%1,"builder_name":"%2","community_name":"%3",)"
                             R"("market_choices":[%4],"status":%5,"created_at":"2024-01-01T00:00:00Z",)"
                             R"("created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":1})")
                  .arg(entry.crawlerCommunityId())
                  .arg(entry.builderName(), entry.communityName(), markets.join(QLatin1Char(',')))
                  .arg(static_cast<int>(entry.status()));
    }
    // Registered for every request to the path, so a test that opens several views gets the same
    // list each time.
    service.on("GET", QStringLiteral("/crawler/community/list"),
               FakeResponse::json(QStringLiteral("[%1]").arg(rows.join(QLatin1Char(','))).toUtf8()));
  }
};

// Findings 1 and 3 have status 0 and finding 2 has status 3, which makes two pending and one
// ignored. The same numbers must appear in the controller's lists, in the rail's counts and, for
// the pending ones, in the tab's text.
TEST_F(CrawlerTest, ListsAreSplitByStatusAndSetTheRailCounts) {
  service.on(
      "GET", QStringLiteral("/crawler/community/list"),
      FakeResponse::json(
          R"([{"crawler_community_id":1,"builder_name":"A","community_name":"One","market_choices":["Austin"],"status":0,"created_at":"2024-01-01T00:00:00Z","created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":1},)"
          R"({"crawler_community_id":2,"builder_name":"B","community_name":"Two","market_choices":[],"status":3,"created_at":"2024-01-01T00:00:00Z","created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":1},)"
          R"({"crawler_community_id":3,"builder_name":"C","community_name":"Three","market_choices":["Austin","Dallas"],"status":0,"created_at":"2024-01-01T00:00:00Z","created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":1}])"));
  CrawlerView view(crawlerController());
  view.resize(1200, 700);
  view.show();
  ASSERT_TRUE(waitUntil([&] { return view.showsPanes(); }));
  EXPECT_EQ(rail->pendingCrawlerCount.get(), 2);
  EXPECT_EQ(rail->ignoredCrawlerCount.get(), 1);
  EXPECT_EQ(view.controller().lists().pending.size(), 2u);
  EXPECT_TRUE(view.tabs()->tabText(0).contains(QStringLiteral("2")));
  // A chip gives a count when a finding has no market or several; one market is shown by its name,
  // as the row test further down expects.
  EXPECT_EQ(marketChipText(view.controller().lists().ignored[0]), QStringLiteral("0 Markets"));
  EXPECT_EQ(marketChipText(view.controller().lists().pending[1]), QStringLiteral("2 Markets"));

  // Picking the ignored entry chooses "ignore" with Submit disabled; delete enables it.
  view.controller().fromCrawlerCommunity(view.controller().lists().ignored[0]);
  EXPECT_FALSE(view.submitButton()->isEnabled());
  view.controller().setChoice(CrawlerChoice::remove);
  EXPECT_TRUE(view.submitButton()->isEnabled());
  // The same choice a second time takes it back. It falls to none, not to the "ignore" that was
  // chosen when the entry was opened, so Submit is disabled again.
  view.controller().setChoice(CrawlerChoice::remove);
  EXPECT_EQ(view.controller().selectedCrawlerConfig.get()->selectedChoice, CrawlerChoice::none);
  EXPECT_FALSE(view.submitButton()->isEnabled());
}

// The 5 stands for an earlier load. A failed one must not reset it to 0, which would tell the user
// that nothing is waiting.
TEST_F(CrawlerTest, AFailedListShowsItsSentenceAndKeepsTheCounts) {
  rail->pendingCrawlerCount.set(5);
  service.on("GET", QStringLiteral("/crawler/community/list"), FakeResponse::json("{}", 500));
  // This view is never shown, so loading the list must not depend on its being visible.
  CrawlerView view(crawlerController());
  ASSERT_TRUE(waitUntil([&] { return view.showsFailure(); }));
  EXPECT_EQ(rail->pendingCrawlerCount.get(), 5);
}

TEST_F(CrawlerTest, CreateSendsTheFoundNameAsAliasOnlyWhenTheNameDiffers) {
  addOrganisation();
  service.on(
      "POST", QStringLiteral("/crawler/community/new"),
      FakeResponse::json(R"({"success":true,"community":{"community_id":55,"market_id":1,"community_name":"Pine",)"
                         R"("product_types":[],"created_at":"2024-01-01T00:00:00Z","created_by":1,)"
                         R"("updated_at":"2024-01-01T00:00:00Z","updated_by":1},"community_accounts":[]})"));
  CrawlerController c(CrawlerServices::fromLocator());
  c.fromCrawlerCommunity(finding(1, {QStringLiteral("Austin")}));
  // The only market is taken at once, so creating a community needs no further step. With two
  // markets the user has to pick one first.
  EXPECT_EQ(c.selectedCrawlerConfig.get()->selectedMarket, QStringLiteral("Austin"));
  c.setChoice(CrawlerChoice::create);
  // With no name entered, the title uses the found name.
  EXPECT_EQ(newCommunityTitle(*c.selectedCrawlerConfig.get()),
            QStringLiteral("Create a new community called <b>Found 1</b>."));
  // A successful submitChoice leaves the finding selected, which lets the same controller submit
  // again below with another name.
  EXPECT_TRUE(run(c.submitChoice()).success);
  // The new community has the found name itself, so an alias would only repeat it.
  EXPECT_FALSE(service.last().hasQuery(QStringLiteral("alias_name")));
  c.setEnteredCommunityName(QStringLiteral("Pine"));
  // Now the entered name is Pine and the found one is Found 1. The first goes out as the
  // community's name and the second as its alias.
  EXPECT_TRUE(run(c.submitChoice()).success);
  EXPECT_EQ(service.last().queryValue(QStringLiteral("alias_name")), QStringLiteral("Found 1"));
  EXPECT_EQ(service.last().queryValue(QStringLiteral("community_name")), QStringLiteral("Pine"));
  EXPECT_EQ(service.last().queryValue(QStringLiteral("account_name")), QStringLiteral("Acme"));
  // The community in the answer is written to the local database straight away.
  EXPECT_EQ(count(QStringLiteral("Community"), QStringLiteral("community_id = 55")), 1);
  EXPECT_EQ(currentPath(), QStringLiteral("/community/detail"));
}

TEST_F(CrawlerTest, SeveralMarketsNeedAChoiceAndARefusalShowsTheFixedSentence) {
  CrawlerController c(CrawlerServices::fromLocator());
  c.fromCrawlerCommunity(finding(2, {QStringLiteral("Austin"), QStringLiteral("Dallas")}));
  c.setChoice(CrawlerChoice::alias);
  // Neither of the two markets is preselected, so the alias choice is refused and the choice stays
  // at none.
  EXPECT_EQ(c.selectedCrawlerConfig.get()->selectedChoice, CrawlerChoice::none);
  c.setSelectedMarket(QStringLiteral("Dallas"));
  c.setChoice(CrawlerChoice::ignore);
  // The request itself succeeds, but its body refuses and its message is empty. The fixed sentence
  // then has to stand in, or the user would see no reason at all.
  service.on("POST", QStringLiteral("/crawler/community/ignore"),
             FakeResponse::json(R"({"success":false,"message":""})"));
  run(c.submit());
  EXPECT_EQ(c.message.get(), QStringLiteral("Failed to update crawler community"));
  // The finding stays under review so that the user can try again, and the busy flag is cleared on
  // this path too.
  EXPECT_TRUE(c.selectedCrawlerConfig.get().has_value());
  EXPECT_FALSE(c.isSubmitting.get());
}

// A pending row as the user sees it: the market chip and the builder on one
// line (a builder too long for it on lines of its own below the chip, whole),
// the community below, a chevron at the right end and a divider under it; the
// row under review is drawn selected, chosen with the mouse or with the keyboard.
TEST_F(CrawlerTest, RowsShowChipNamesChevronAndDividerAndTheReviewedOneSelected) {
  const QString longBuilder = QStringLiteral("Northern Lights Custom Home Builders and Renovators of Greater Austin");
  service.on(
      "GET", QStringLiteral("/crawler/community/list"),
      FakeResponse::json(
          QStringLiteral(R"([{"crawler_community_id":1,"builder_name":"%1","community_name":"Pine Hollow",)"
                         R"("market_choices":["Austin"],"status":0,"created_at":"2024-01-01T00:00:00Z",)"
                         R"("created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":1},)"
                         R"({"crawler_community_id":2,"builder_name":"Acme","community_name":"Oak Run",)"
                         R"("market_choices":["Austin","Dallas"],"status":0,"created_at":"2024-01-01T00:00:00Z",)"
                         R"("created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":1}])")
              .arg(longBuilder)
              .toUtf8()));
  CrawlerView view(crawlerController());
  view.resize(1100, 700);
  ASSERT_TRUE(showActive(&view));
  ASSERT_TRUE(waitUntil([&] { return view.showsPanes(); }));
  QListView* list = view.list();
  ASSERT_EQ(list->model()->rowCount(), 2);
  const ThemeData& theme = GlobalTheme::theme();

  // Grabs a row as it is painted. Coordinates in the image start at the row's own corner and not
  // at the viewport's.
  const auto rowImage = [&](int row) {
    return list->viewport()->grab(list->visualRect(list->model()->index(row, 0))).toImage();
  };
  // Tells whether one pixel of the area comes close to the colour. The differences of the three
  // channels are added up and anything under 60 counts, because the edges of text and thin lines
  // are blended with the background.
  const auto holdsColour = [](const QImage& image, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                std::abs(pixel.blue() - colour.blue()) <
            60)
          return true;
      }
    }
    return false;
  };
  const QImage first = rowImage(0);
  const QImage second = rowImage(1);
  ASSERT_FALSE(first.isNull());
  // Taken from the middle of the short row, which its names do not reach.
  const QColor background = second.pixelColor(second.width() / 2, second.height() / 2);
  // Stricter than the search above, 30 in place of 60, since it compares flat areas such as the
  // divider and the background.
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30;
  };
  // Two lines: the names never share one line.
  EXPECT_GE(first.height(), 2 * QFontMetrics(list->font()).height());
  // The divider under the first row, across its width, set off from the background.
  ASSERT_FALSE(near(theme.dividerColor, background));
  // Sampled near both ends and in the middle of the lowest pixel line, so a divider that stops
  // short of an edge fails at 4 or at width - 4.
  for (const int x : {4, first.width() / 2, first.width() - 4}) {
    EXPECT_TRUE(near(first.pixelColor(x, first.height() - 1), theme.dividerColor)) << x;
  }
  // The chevron at the right end of a short row, far from its names.
  EXPECT_TRUE(holdsColour(second, QRect(second.width() - 32, 4, 24, second.height() - 8), theme.bodyTextColor));
  // The strip from the middle to 40 pixels before the right end must hold no text colour. That
  // makes the match found at the end the chevron, and not the tail of a name.
  EXPECT_FALSE(holdsColour(second, QRect(second.width() / 2, 2, second.width() / 2 - 40, second.height() - 4),
                           theme.bodyTextColor));
  // The parts are placed in viewport coordinates, as the rectangle passed in is. They have to be
  // moved by the row's corner before they are used on a row image.
  const auto parts = CrawlerRowDelegate::layOut(list->visualRect(list->model()->index(0, 0)),
                                                list->model()->index(0, 0), list->font());
  EXPECT_EQ(parts.chipText, QStringLiteral("Austin"));
  // The builder's name on its one line, cut with "…" where it is longer: the tooltip holds it whole.
  EXPECT_TRUE(parts.builderText == longBuilder ||
              (parts.builderText.endsWith(u'…') && longBuilder.startsWith(parts.builderText.chopped(1))))
      << parts.builderText.toStdString();
  EXPECT_TRUE(list->model()->index(0, 0).data(Qt::ToolTipRole).toString().contains(longBuilder));
  EXPECT_EQ(parts.communityText, QStringLiteral("Pine Hollow"));
  EXPECT_LT(parts.chip.bottom(), parts.builder.top());
  // The extra 1 lets the two areas touch without counting as an overlap.
  EXPECT_LT(parts.builder.bottom(), parts.community.top() + 1);
  EXPECT_LT(parts.builder.right(), parts.chevron.left());
  // The chip's outline is drawn.
  EXPECT_TRUE(holdsColour(first, parts.chip.translated(-list->visualRect(list->model()->index(0, 0)).topLeft()),
                          theme.dividerColor));

  // Chosen with the mouse: the second row is drawn selected, the first not.
  const QColor plain = rowImage(0).pixelColor(6, 6);
  clickOnItem(list, list->model()->index(1, 0));
  ASSERT_TRUE(waitUntil([&] { return view.controller().selectedCrawlerConfig.get().has_value(); }));
  EXPECT_EQ(view.controller().selectedCrawlerConfig.get()->crawlerCommunity.crawlerCommunityId(), 2);
  // The pixel at (6, 6) stands for the row's fill. It is polled because the repaint comes some
  // time after the selection changes.
  ASSERT_TRUE(waitUntil([&] { return rowImage(1).pixelColor(6, 6) != plain; }));
  EXPECT_EQ(rowImage(0).pixelColor(6, 6), plain);
  // And with the keyboard: Up and Enter take the first.
  ASSERT_TRUE(waitForFocus(list));
  // The click left the second row current, so one step up reaches the first, and Return puts it
  // under review.
  pressKey(Qt::Key_Up);
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil(
      [&] { return view.controller().selectedCrawlerConfig.get()->crawlerCommunity.crawlerCommunityId() == 1; }));
  ASSERT_TRUE(waitUntil([&] { return rowImage(0).pixelColor(6, 6) != plain; }));
  // With nothing under review no row may look selected, even though the keys were last on this
  // one.
  view.controller().clear();
  ASSERT_TRUE(waitUntil([&] { return rowImage(0).pixelColor(6, 6) == plain; }));
}

// A finding reviewed from the keyboard alone: each choice (a market, an
// option's check box, typing the new name) leaves the keys on the control
// that made it, and Tab goes through the detail as it is drawn, top to
// bottom, never into an option's hidden part.
TEST_F(CrawlerTest, ChoicesMadeByKeysKeepTheFocusAndTabFollowsTheDetailAsDrawn) {
  // Two markets, so that none is chosen at the start and the market field has to be used.
  serve({finding(3, {QStringLiteral("Austin"), QStringLiteral("Dallas")})});
  CrawlerView view(crawlerController());
  view.resize(1200, 800);
  ASSERT_TRUE(showActive(&view));
  ASSERT_TRUE(waitUntil([&] { return view.showsPanes(); }));
  ASSERT_NE(tabToNamed(QStringLiteral("Pending")), nullptr) << describeFocus();
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return view.controller().selectedCrawlerConfig.get().has_value(); }));

  // The check boxes are looked up by accessible name, and that name is the option's whole
  // sentence.
  const QString alias = QStringLiteral("Add Found 3 as an alias to an existing community.");
  const QString create = QStringLiteral("Create a new community called Found 3.");
  const QString ignore = QStringLiteral("Ignore the community named Found 3.");
  const QString remove = QStringLiteral("Delete the pending crawler community Found 3.");
  // No market yet: alias and create wait for one.
  EXPECT_EQ(tabWalk(3), (QStringList{QStringLiteral("Market"), ignore, remove})) << describeFocus();
  ASSERT_TRUE(backtabUntil([] { return focusNamed(QStringLiteral("Market")); })) << describeFocus();
  // Kept as a pointer and compared after the choice. A detail that is rebuilt on each change would
  // show a new field with the same name while the keys were lost.
  QWidget* market = QApplication::focusWidget();
  pressKey(Qt::Key_Down);
  ASSERT_TRUE(waitUntil([&] { return !view.controller().selectedCrawlerConfig.get()->selectedMarket.isEmpty(); }));
  EXPECT_EQ(QApplication::focusWidget(), market) << describeFocus();

  const auto chooseByKeys = [&](const QString& option, CrawlerChoice choice) {
    QWidget* check = tabToNamed(option);
    ASSERT_NE(check, nullptr) << describeFocus();
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return view.controller().selectedCrawlerConfig.get()->selectedChoice == choice; }));
    // Gives late work time to run, so that a rebuild or focus change after the choice is caught by
    // the checks below.
    passAQuietSpell();
    EXPECT_EQ(QApplication::focusWidget(), check) << describeFocus();
    EXPECT_TRUE(focusNamed(option)) << describeFocus();
  };
  // The chain as drawn: the list card, then the detail top down, the chosen option's field under its box.
  const auto shownStops = [&] {
    // Collects the tab stops in their order, leaving out hidden and disabled ones, since Tab
    // passes over those. A button without an accessible name is listed by its text.
    QStringList names;
    for (QWidget* stop : tabStopsIn(&view)) {
      if (!stop->isVisible() || !stop->isEnabled()) continue;
      auto* button = qobject_cast<QAbstractButton*>(stop);
      names << (stop->accessibleName().isEmpty() && button ? button->text() : stop->accessibleName());
    }
    return names;
  };
  chooseByKeys(create, CrawlerChoice::create);
  ASSERT_NE(tabToNamed(QStringLiteral("Community Name")), nullptr) << describeFocus();
  QWidget* name = QApplication::focusWidget();
  typeText(QStringLiteral("Pine"));
  ASSERT_TRUE(waitUntil([&] { return view.controller().selectedCrawlerConfig.get()->enteredCommunity == "Pine"; }));
  EXPECT_EQ(QApplication::focusWidget(), name) << describeFocus();
  // Submit joins the chain once a name has been typed, as the last stop after the options.
  EXPECT_EQ(tabWalk(3), (QStringList{ignore, remove, QStringLiteral("Submit")})) << describeFocus();
  // The option's sentence follows the typed name.
  const QString createPine = QStringLiteral("Create a new community Pine and add Found 3 as an alias.");
  EXPECT_EQ(shownStops(),
            (QStringList{QStringLiteral("Crawler lists"), QStringLiteral("Pending"), QStringLiteral("Market"), alias,
                         createPine, QStringLiteral("Community Name"), ignore, remove, QStringLiteral("Submit")}));
  // Back up to the alias option past the create option's field, and choose it.
  ASSERT_TRUE(backtabUntil([&] { return focusNamed(alias); })) << describeFocus();
  QWidget* aliasCheck = QApplication::focusWidget();
  pressKey(Qt::Key_Space);
  ASSERT_TRUE(
      waitUntil([&] { return view.controller().selectedCrawlerConfig.get()->selectedChoice == CrawlerChoice::alias; }));
  passAQuietSpell();
  EXPECT_EQ(QApplication::focusWidget(), aliasCheck) << describeFocus();
  // Community Name is gone because the create option has closed, and Submit because the alias
  // option still lacks a community. The create option's sentence keeps Pine, so a typed name
  // outlives the change of option.
  EXPECT_EQ(shownStops(),
            (QStringList{QStringLiteral("Crawler lists"), QStringLiteral("Pending"), QStringLiteral("Market"), alias,
                         QStringLiteral("Search for community"), createPine, ignore, remove}));
}

// The parts of an option's header that choose it.
struct OptionHeader {
  QLabel* title;
  QToolButton* expand;
  QCheckBox* check;
  // The part below the header, shown only while the option is chosen.
  QWidget* body;
};

// Returns null pointers when the option's panel is missing, so callers check them before use.
OptionHeader optionHeader(QWidget* view, const QString& option) {
  auto* panel = view->findChild<QWidget*>(option);
  if (!panel) return {};
  // This is the row with the title and the controls. It is not what OptionHeader calls body; that
  // one is found below as shown.
  auto* body = panel->findChild<QWidget*>(QStringLiteral("crawlerChoiceHeader"));
  QWidget* shown = nullptr;
  // The opening part is recognised as the direct child that is not the header row. If there were
  // several, the last would win, so a panel must hold just these two.
  for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child != body) shown = child;
  }
  return {panel->findChild<QLabel*>(QStringLiteral("crawlerChoiceTitle")),
          panel->findChild<QToolButton*>(QStringLiteral("crawlerChoiceExpand")),
          panel->findChild<QCheckBox*>(option + QStringLiteral("Check")), shown};
}

// An option is chosen with a click on its title, on its expand control or
// on its check box, or with Space on the box; each leaves the keys on the
// box, opens the option and turns the expand control round, and the same
// again on the chosen option closes it. An option that waits for a market
// takes none of them until one is chosen.
TEST_F(CrawlerTest, AnOptionIsChosenByItsTitleItsExpandControlOrItsCheckBox) {
  serve({finding(3, {QStringLiteral("Austin"), QStringLiteral("Dallas")})});
  CrawlerView view(crawlerController());
  ASSERT_NO_FATAL_FAILURE(reviewFirstFinding(view, QSize(1200, 800)));
  const auto chosen = [&] { return view.controller().selectedCrawlerConfig.get()->selectedChoice; };

  // Each way needs nothing but an option's header, so all of them can be tried on every option in
  // the table below.
  const struct {
    const char* how;
    std::function<void(const OptionHeader&)> choose;
  } ways[] = {
      {"a click on the title", [](const OptionHeader& o) { clickOn(o.title, QPoint(8, o.title->height() / 2)); }},
      {"a click on the expand control", [](const OptionHeader& o) { clickOn(o.expand); }},
      {"a click on the check box", [](const OptionHeader& o) { clickOn(o.check); }},
      {"Space on the check box",
       [](const OptionHeader& o) {
         // A failed ASSERT ends only this lambda; the loop looks at HasFatalFailure after each use
         // for that reason.
         ASSERT_NE(tabToNamed(o.check->accessibleName()), nullptr) << describeFocus();
         pressKey(Qt::Key_Space);
       }},
  };
  const struct {
    const char* name;
    CrawlerChoice choice;
  } options[] = {{"ignoreOption", CrawlerChoice::ignore}, {"deleteOption", CrawlerChoice::remove}};

  // No market yet: the alias and create options' titles are drawn in the
  // disabled colour, and the alias option's header, box and expand control do nothing.
  const OptionHeader alias = optionHeader(&view, QStringLiteral("aliasOption"));
  ASSERT_TRUE(alias.title && alias.expand && alias.check && alias.body);
  // Reads the colour the label takes from its palette. A missing title gives an invalid colour,
  // which matches no colour of the theme.
  const auto titleColour = [&](const char* option) {
    QLabel* title = optionHeader(&view, QString::fromLatin1(option)).title;
    return title ? title->palette().color(title->foregroundRole()) : QColor();
  };
  for (const char* option : {"aliasOption", "createOption"}) {
    EXPECT_EQ(titleColour(option), GlobalTheme::theme().disabledColor) << option;
  }
  EXPECT_NE(titleColour("ignoreOption"), GlobalTheme::theme().disabledColor);
  for (const auto& way : ways) {
    // A disabled check box cannot take the focus, so tabbing to it would fail the test instead of
    // showing that Space does nothing.
    if (QString::fromLatin1(way.how).startsWith(QStringLiteral("Space"))) continue;
    SCOPED_TRACE(way.how);
    way.choose(alias);
    EXPECT_EQ(chosen(), CrawlerChoice::none);
  }
  // Every way is tried on both options that need no market, first to choose and then, by the same
  // action, to undo the choice. Each pass thus ends at none, where the next one starts.
  for (const auto& way : ways) {
    for (const auto& option : options) {
      SCOPED_TRACE(testing::Message() << way.how << " on " << option.name);
      const OptionHeader header = optionHeader(&view, QString::fromLatin1(option.name));
      ASSERT_TRUE(header.title && header.expand && header.check && header.body);
      way.choose(header);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(waitUntil([&] { return chosen() == option.choice; })) << describeFocus();
      EXPECT_TRUE(header.check->isChecked());
      EXPECT_TRUE(waitForFocus(header.check)) << describeFocus();
      EXPECT_TRUE(header.body->isVisible());
      // The control's name says what the next press will do: Collapse while the option is open,
      // Expand once it is closed.
      EXPECT_TRUE(header.expand->accessibleName().startsWith(QStringLiteral("Collapse")))
          << header.expand->accessibleName().toStdString();
      way.choose(header);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(waitUntil([&] { return chosen() == CrawlerChoice::none; })) << describeFocus();
      EXPECT_FALSE(header.check->isChecked());
      EXPECT_FALSE(header.body->isVisible());
      EXPECT_TRUE(header.expand->accessibleName().startsWith(QStringLiteral("Expand")));
    }
  }

  // With a market, the alias option's title chooses it.
  ASSERT_NE(tabToNamed(QStringLiteral("Market")), nullptr) << describeFocus();
  pressKey(Qt::Key_Down);
  ASSERT_TRUE(waitUntil([&] { return !view.controller().selectedCrawlerConfig.get()->selectedMarket.isEmpty(); }));
  // The first of the ways, the click on the title, which did nothing on this option before a
  // market was set.
  ways[0].choose(alias);
  EXPECT_TRUE(waitUntil([&] { return chosen() == CrawlerChoice::alias; })) << describeFocus();
  EXPECT_NE(titleColour("createOption"), GlobalTheme::theme().disabledColor);
  EXPECT_THAT(controlsWithoutAccessibleName(&view), ::testing::IsEmpty());
}

// Every option's check box stands out from the card it lies on, ticked or
// not, in both looks: a user sees where to click.
TEST_F(CrawlerTest, TheOptionsCheckBoxesStandOutInBothLooks) {
  // A single market is chosen by itself, so the alias and create boxes are enabled from the start.
  serve({finding(4, {QStringLiteral("Austin")})});
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    SCOPED_TRACE(mode == ThemeMode::dark ? "dark" : "light");
    // The theme belongs to the whole process and is set before the view is made, so that the view
    // is built in that look.
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    CrawlerView view(crawlerController());
    ASSERT_NO_FATAL_FAILURE(reviewFirstFinding(view, QSize(1200, 800)));
    // The ignore option ticked, and the keys moved on from its box to the next.
    const OptionHeader ignore = optionHeader(&view, QStringLiteral("ignoreOption"));
    clickOn(ignore.check);
    ASSERT_TRUE(waitUntil([&] { return ignore.check->isChecked(); }));
    // A focus ring would add contrast of its own, so the boxes are measured with the keys
    // elsewhere.
    pressKey(Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != ignore.check; }));
    ASSERT_TRUE(settleLayouts());
    for (const char* option : {"aliasOption", "createOption", "ignoreOption"}) {
      SCOPED_TRACE(option);
      QCheckBox* check = optionHeader(&view, QString::fromLatin1(option)).check;
      ASSERT_TRUE(check->isEnabled());
      // A ratio of 3 to 1 is the usual accessibility minimum for the parts of a control.
      EXPECT_GE(strongestContrast(check, check->rect()), 3.0) << (check->isChecked() ? "ticked" : "not ticked");
    }
    // The box with the keys shows it, ticked too: its ring stands out from its fill.
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(waitForFocus(ignore.check)) << describeFocus();
    ASSERT_TRUE(ignore.check->isChecked());
    ASSERT_TRUE(settleLayouts());
    QStyleOptionButton option;
    option.initFrom(ignore.check);
    // The style is asked where it draws the box within the widget, so the sampled points hold for
    // any margin.
    const QRect box = ignore.check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, ignore.check);
    const QImage ticked = ignore.check->grab().toImage();
    // The left edge at half height lies on the ring, and the middle of the box is taken for its
    // fill. The image is read in widget coordinates, which match its pixels at a device pixel
    // ratio of 1.
    EXPECT_GE(contrastRatio(ticked.pixelColor(box.left(), box.center().y()), ticked.pixelColor(box.center())), 3.0)
        << "the ring on the ticked box with the keys";
  }
  // The look would otherwise stay light for the tests that follow.
  GlobalTheme::setThemeMode(ThemeMode::dark);
  GlobalTheme::applyToApplication();
}

// The list card takes a third of the page's width and the detail the rest,
// both the page's full height, in a wide and a small window, opened at that
// size or resized to it from the other: no card shrinks into a box with cut
// names and a sideways scroll bar.
TEST_F(CrawlerTest, TheListTakesAThirdOfTheWidthAndBothCardsTheFullHeightAtEverySize) {
  serve({finding(1, {QStringLiteral("Austin")}), finding(2, {QStringLiteral("Austin")})});
  const std::vector<QSize> sizes{QSize(1440, 900), QSize(900, 700)};
  // Four rounds for two sizes. Rounds 0 and 1 open at the size they check; rounds 2 and 3 open at
  // the other one. In round 2 the size is sizes[0], 1440 wide, and the view opens at sizes[3 % 2],
  // 900 wide.
  for (std::size_t opened = 0; opened < sizes.size() * 2; ++opened) {
    // Each size as opened, then as resized to from the other size.
    const QSize size = sizes[opened % 2];
    SCOPED_TRACE(testing::Message() << size.width() << (opened < sizes.size() ? " opened" : " resized"));
    CrawlerView view(crawlerController());
    view.resize(opened < sizes.size() ? size : sizes[(opened + 1) % 2]);
    ASSERT_TRUE(showActive(&view));
    ASSERT_TRUE(waitUntil([&] { return view.showsPanes(); }));
    // Puts content into the detail card, so the widths are checked with both cards filled.
    view.controller().fromCrawlerCommunity(view.controller().lists().pending[0]);
    // Changes nothing in the first two rounds, which already have this size.
    view.resize(size);
    ASSERT_TRUE(settleLayouts());
    auto* listCard = view.findChild<QWidget*>(QStringLiteral("crawlerListCard"));
    auto* detailCard = view.findChild<QWidget*>(QStringLiteral("crawlerDetailCard"));
    ASSERT_TRUE(listCard && detailCard);
    const QWidget* row = listCard->parentWidget();
    const double both = listCard->width() + detailCard->width();
    // The tenth that is allowed to be missing leaves room for margins and the gap between the
    // cards.
    EXPECT_GT(both, 0.9 * row->width());
    // The share is taken of the two cards together, so the gap does not count. Widths of 300 and
    // 600 give 0.333, and anything from about 0.30 to 0.36 passes.
    EXPECT_NEAR(listCard->width() / both, 1.0 / 3.0, 0.03) << listCard->width() << " " << detailCard->width();
    EXPECT_GT(listCard->height(), 0.9 * row->height());
    EXPECT_GT(detailCard->height(), 0.9 * row->height());
    EXPECT_FALSE(view.list()->horizontalScrollBar()->isVisible());
  }
}

// The list of the page in a 900x700 window (about 210 pixels wide) shows every
// row's chip whole, and its builder and community whole or cut with "…": a
// builder that does not fit beside its chip goes on a line of its own, the
// community takes two lines at most, however long the names the service
// sends, and the row grows to hold them without reaching into the next. The
// rows follow the window's width: lower when it widens, higher again when it
// narrows.
TEST_F(CrawlerTest, RowsShowTheirTextsWholeOrCutWithAnEllipsisAndFollowTheWindowsWidth) {
  // As long as the service's names come: a builder's of 100 characters, a community's of 300.
  const auto longest = [](const QString& start, int length) {
    QString name = start;
    while (name.size() < length) name += QStringLiteral(" Hill Country");
    // The added words overshoot, so the name is cut to exactly the wanted length.
    return name.left(length);
  };
  // Each finding strains a different part: the first fits beside its chip, the second has a long
  // builder, the third a long community, the fourth a long chip and the fifth both names at full
  // length.
  serve(
      {finding(1, QStringLiteral("Acme Homes"), QStringLiteral("Oak Ridge Estates"), {QStringLiteral("Austin")}),
       finding(2, QStringLiteral("Brightline Custom Homes of Central Texas"), QStringLiteral("Cedar Park Commons"),
               {QStringLiteral("Austin"), QStringLiteral("Dallas")}),
       finding(3, QStringLiteral("Cedar Crest Builders"),
               QStringLiteral("Trinity Landing at the Northern Shore of Lake Lewisville"), {QStringLiteral("Dallas")}),
       finding(4, QStringLiteral("Northwest Builders"), QStringLiteral("Elm"),
               {QStringLiteral("Dallas-Fort Worth Metroplex North")}),
       finding(5, longest(QStringLiteral("Brightline Custom Homes"), 100),
               longest(QStringLiteral("Trinity Landing"), 300), {QStringLiteral("Austin")})});
  CrawlerView view(crawlerController());
  const QSize narrow(680, 640);
  view.resize(narrow);
  ASSERT_TRUE(showActive(&view));
  ASSERT_TRUE(waitUntil([&] { return view.showsPanes(); }));
  QListView* list = view.list();
  ASSERT_EQ(list->model()->rowCount(), 5);

  // The height of each row in order, compared as a whole when the window returns to its first
  // size.
  const auto heights = [&] {
    std::vector<int> rows;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      rows.push_back(list->visualRect(list->model()->index(row, 0)).height());
    }
    return rows;
  };
  // Each text stands whole, or on its lines up to the last ending in "…", in
  // a part as wide and high as it needs, inside its row and clear of the
  // chevron; the item's text and tooltip hold the names whole; the rows
  // follow one another without overlap.
  const auto expectWholeRows = [&] {
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      SCOPED_TRACE(row);
      const QModelIndex index = list->model()->index(row, 0);
      const QRect rect = list->visualRect(index);
      const auto parts = CrawlerRowDelegate::layOut(rect, index, list->font());
      const struct {
        QString text;
        QString shown;
        QRect area;
        QFont font;
        // Zero sets no limit: the chip may wrap onto as many lines as it needs.
        int maxLines;
      } texts[] = {{index.data(CrawlerRowDelegate::chipRole).toString(), parts.chipText, parts.chip, parts.chipFont, 0},
                   {index.data(CrawlerRowDelegate::builderRole).toString(), parts.builderText, parts.builder,
                    parts.builderFont, 1},
                   {index.data(CrawlerRowDelegate::communityRole).toString(), parts.communityText, parts.community,
                    parts.communityFont, 2}};
      for (const auto& part : texts) {
        SCOPED_TRACE(part.text.toStdString());
        // The layout marks its line breaks with line separators. Joined with spaces, the lines
        // give the original text again unless it was cut.
        const QStringList lines = part.shown.split(QChar::LineSeparator);
        if (part.maxLines > 0) EXPECT_LE(lines.size(), part.maxLines);
        QString joined = lines.join(u' ');
        // A text that differs must have been cut: it ends in the ellipsis, and what stands before
        // that is the start of the full text. Both sides are simplified first, so that spaces at a
        // line break do not matter.
        if (joined != part.text) {
          ASSERT_TRUE(joined.endsWith(u'…')) << part.shown.toStdString();
          joined.chop(1);
          EXPECT_TRUE(part.text.simplified().startsWith(joined.simplified())) << part.shown.toStdString();
          EXPECT_TRUE(index.data(Qt::ToolTipRole).toString().contains(part.text));
          EXPECT_TRUE(index.data(Qt::DisplayRole).toString().contains(part.text));
        }
        const QFontMetrics metrics(part.font);
        int widest = 0;
        for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
        // The names come already broken into lines and are measured line by line. The chip's text
        // is measured as wrapped within the chip's own width.
        if (part.maxLines > 0) {
          EXPECT_LE(widest, part.area.width());
          EXPECT_LE(int(lines.size()) * metrics.height(), part.area.height() + 1);
        } else {
          // The 10000 is merely more height than any chip needs, so the width alone decides where
          // the text wraps.
          const QRect needed = metrics.boundingRect(QRect(0, 0, part.area.width(), 10000), Qt::TextWordWrap, part.text);
          EXPECT_LE(needed.width(), part.area.width());
          EXPECT_LE(needed.height(), part.area.height());
        }
        EXPECT_TRUE(rect.contains(part.area))
            << part.area.top() << " " << part.area.bottom() << " in " << rect.top() << " " << rect.bottom();
        EXPECT_LT(part.area.right(), parts.chevron.left());
      }
      EXPECT_LT(parts.chip.bottom(), parts.community.top());
      EXPECT_LT(parts.builder.bottom(), parts.community.top());
      if (row + 1 < list->model()->rowCount()) {
        EXPECT_LT(rect.bottom(), list->visualRect(list->model()->index(row + 1, 0)).top());
      }
    }
  };
  SCOPED_TRACE(list->viewport()->width());
  // Guards the premise of the test: in a wider list the long builder might fit beside its chip,
  // and the cuts expected below would not happen.
  EXPECT_LT(list->viewport()->width(), 230);
  expectWholeRows();
  // The short name stays beside its chip; the long one goes below it on one line ending in "…".
  const auto partsOf = [&](int row) {
    const QModelIndex index = list->model()->index(row, 0);
    return CrawlerRowDelegate::layOut(list->visualRect(index), index, list->font());
  };
  EXPECT_GT(partsOf(0).builder.left(), partsOf(0).chip.right());
  EXPECT_GT(partsOf(1).builder.top(), partsOf(1).chip.bottom());
  EXPECT_TRUE(partsOf(1).builderText.endsWith(u'…')) << partsOf(1).builderText.toStdString();
  const std::vector<int> narrowHeights = heights();

  // Wider: every long row lowers; back to the narrow window, the rows stand as high as before.
  view.resize(1920, 1000);
  // Rows 1 and 2 carry a long builder and a long community, so both must lose a line in the wide
  // list. Polled, because the rows are laid out anew only after the resize.
  ASSERT_TRUE(waitUntil([&] { return heights()[1] < narrowHeights[1] && heights()[2] < narrowHeights[2]; }))
      << heights()[1] << " " << narrowHeights[1];
  expectWholeRows();
  EXPECT_GT(partsOf(1).builder.left(), partsOf(1).chip.right());
  view.resize(narrow);
  // All heights must come back exactly; a row that kept its height from the wide layout would show
  // here.
  ASSERT_TRUE(waitUntil([&] { return heights() == narrowHeights; })) << heights()[0] << " " << narrowHeights[0];
  expectWholeRows();
}

// The detail of a finding with long names in a 900x700 window: the facts,
// each option's sentence, the "Select Community" and "Community Name" fields
// with their captions and the alias line break into lines where they do not
// fit; nothing is cut, nothing reaches out of the card or over another part.
TEST_F(CrawlerTest, TheDetailHoldsItsWholeTextsInASmallWindow) {
  // The builder, the community and the market are all long, since each of them appears in the
  // detail.
  serve({finding(5, QStringLiteral("Brightline Custom Homes and Renovations of Central Texas"),
                 QStringLiteral("Cedar Park Commons at the Northern Shore of Lake Travis Phase Two"),
                 {QStringLiteral("Austin Round Rock Georgetown and San Marcos Metropolitan Area")})});
  CrawlerView view(crawlerController());
  view.resize(680, 640);
  ASSERT_TRUE(showActive(&view));
  ASSERT_TRUE(waitUntil([&] { return view.showsPanes(); }));
  clickOnItem(view.list(), view.list()->model()->index(0, 0));
  ASSERT_TRUE(waitUntil([&] { return view.controller().selectedCrawlerConfig.get().has_value(); }));
  const auto expectWhole = [&](const char* shown) {
    SCOPED_TRACE(shown);
    // Wrapped labels get their final height only after the layouts have run, and measuring earlier
    // would report faults that are about to vanish.
    ASSERT_TRUE(settleLayouts());
    // Contrast is left out here; the check boxes have a test of their own for it.
    EXPECT_THAT(layoutFaults(&view, {.pageScrollsSideways = false, .contrast = false}), ::testing::IsEmpty());
  };
  expectWhole("the facts");
  // The only market is already chosen, so both options can be opened. Opening the second closes
  // the first, and each is measured while it is the open one.
  for (const char* option : {"aliasOptionCheck", "createOptionCheck"}) {
    auto* check = view.findChild<QAbstractButton*>(QString::fromLatin1(option));
    ASSERT_NE(check, nullptr);
    clickOn(check);
    ASSERT_TRUE(waitUntil([&] { return check->isChecked(); }));
    expectWhole(option);
  }
  // The loop ended with the create option open, so its name field is there to be clicked.
  clickOn(view.findChild<QLineEdit*>(QStringLiteral("enteredCommunity")));
  typeText(QStringLiteral("Cedar Park Commons North"));
  // A name other than the found one brings up the alias line, the last text to be measured.
  ASSERT_TRUE(waitUntil([&] { return view.findChild<QLabel*>(QStringLiteral("aliasRow"))->isVisible(); }));
  expectWhole("the alias line");
}

// Whichever tab shows, no list item tells a screen reader it is showing
// while its list is hidden, and the list shows the tab's findings.
TEST_F(CrawlerTest, OnlyTheShownTabsFindingsAreShowingToAScreenReader) {
  // One finding for each tab, so that each list has something to show and something to hide.
  serve({finding(1, {QStringLiteral("Austin")}), finding(2, {}, CrawlerCommunityStatus::ignored)});
  CrawlerView view(crawlerController());
  view.resize(1200, 700);
  ASSERT_TRUE(showActive(&view));
  ASSERT_TRUE(waitUntil([&] { return view.showsPanes(); }));
  // The items of lists out of sight that a screen reader hears as showing.
  const auto hiddenButShowing = [&] {
    QStringList showing;
    for (QAbstractItemView* list : view.findChildren<QAbstractItemView*>()) {
      if (list->isVisible()) continue;
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
      // Lists without an accessible interface are skipped, and so are missing children.
      for (int i = 0; face && i < face->childCount(); ++i) {
        QAccessibleInterface* item = face->child(i);
        // Asks what the item itself reports. An item can claim to be showing although the list it
        // belongs to is hidden, which is the case looked for.
        if (item && item->role() == QAccessible::ListItem && !item->state().invisible) {
          showing << item->text(QAccessible::Name);
        }
      }
    }
    return showing;
  };
  const auto listed = [&] {
    QStringList rows;
    for (int row = 0; row < view.list()->model()->rowCount(); ++row) {
      rows << view.list()->model()->index(row, 0).data().toString();
    }
    return rows;
  };
  EXPECT_EQ(hiddenButShowing(), QStringList());
  EXPECT_EQ(listed(), QStringList{QStringLiteral("Acme, Found 1, Austin")});
  ASSERT_NE(tabToNamed(QStringLiteral("Crawler lists")), nullptr) << describeFocus();
  // The tab bar has the keys, so Right moves to the ignored findings.
  pressKey(Qt::Key_Right);
  ASSERT_TRUE(waitUntil([&] { return view.tabs()->currentIndex() == 1; }));
  // Checked again after the switch, because now the other tab's findings are the ones out of
  // sight.
  EXPECT_EQ(hiddenButShowing(), QStringList());
  EXPECT_EQ(listed(), QStringList{QStringLiteral("Acme, Found 2, 0 Markets")});
  // The list's accessible name follows the tab, so a screen reader tells which findings are
  // listed.
  EXPECT_EQ(view.list()->accessibleName(), QStringLiteral("Ignored"));
}

class ImportTest : public CommunityPageTest {
 protected:
  // Writes to the same path each time, so a later call replaces the earlier content. The file is
  // closed when the QFile goes out of scope on return, before a controller reads it.
  QString csv(const QByteArray& content) {
    const QString path = tempFile(QStringLiteral("lots.csv"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
  }
};

TEST_F(ImportTest, ValidationErrorsAreListedAndALaterSuccessEmptiesThem) {
  auto share = std::make_shared<ImportController>(orgServices());
  ImportController& c = *share;
  ImportView view(share);
  view.show();
  // Of the two files, lots.csv is taken and the text file is passed over.
  c.attachFiles({QUrl::fromLocalFile(csv("a,b\n")), QUrl::fromLocalFile(tempFile(QStringLiteral("other.txt")))});
  EXPECT_EQ(c.selectedFile.get(), tempFile(QStringLiteral("lots.csv")));
  EXPECT_EQ(c.centerMessage.get(), kImportCenterReady);
  // Answers a single request, so the second validation below gets the answer registered for it.
  service.once("POST", QStringLiteral("/import/lots/csv/validate"),
               FakeResponse::json(R"({"success":false,"validation_errors":[{"row_number":3,"message":"Bad lot"},)"
                                  R"({"row_number":5,"message":"No builder"}]})"));
  run(c.validateFile());
  ASSERT_EQ(c.validationErrors.get().size(), 2u);
  // The errors take the place of the text in the centre; the two are not shown together.
  EXPECT_TRUE(view.errorList()->isVisible());
  EXPECT_FALSE(view.centerText()->isVisible());
  EXPECT_EQ(view.errorList()->model()->index(0, 0).data().toString(), QStringLiteral("Row 3   Bad lot"));
  // The file goes out as one multipart part named "file", with its bytes unchanged.
  const auto parts = service.last().multipart();
  ASSERT_EQ(parts.size(), 1);
  EXPECT_EQ(parts[0].name, "file");
  EXPECT_EQ(parts[0].data, "a,b\n");

  service.once("POST", QStringLiteral("/import/lots/csv/validate"),
               FakeResponse::json(R"({"success":true,"message":"Valid"})"));
  run(c.validateFile());
  // A success must also clear the errors of the earlier run, or the user would read them as
  // belonging to the corrected file. Validating alone does not complete the import.
  EXPECT_TRUE(c.validationErrors.get().empty());
  EXPECT_EQ(c.centerMessage.get(), QStringLiteral("Valid"));
  EXPECT_FALSE(c.importComplete.get());
}

TEST_F(ImportTest, AnImportStoresTheReturnedLotsAndOffersDone) {
  // Stores the organisation data first, as the returned lot refers to community 10 and builder
  // 100.
  addOrganisation();
  ImportController c(orgServices());
  c.selectFile(csv("lot\n"));
  service.once(
      "POST", QStringLiteral("/import/lots/csv"),
      FakeResponse::json(
          R"({"success":true,"message":"1 lot imported","job_sites":[{"job_site_id":1,)"
          R"("job_site_id_external":"imp-1","community_id":10,"account_id":100,"identifier":"9",)"
          R"("identifier_method":0,"source_type":0,"foundation_status":0,"framing_status":0,)"
          R"("preinspection_status":0,"mechanical_status":0,"drywall_status":0,"hvac_status":false,)"
          R"("cabinet_status":0,"tile_status":0,"countertop_status":0,"backsplash_status":0,)"
          R"("lvt_lvp_status":0,"sheet_vinyl_status":0,"wood_status":0,"carpet_status":0,)"
          R"("created_at":"2024-01-01T00:00:00Z","created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":1}]})"));
  run(c.importFile());
  EXPECT_EQ(c.centerMessage.get(), QStringLiteral("1 lot imported"));
  EXPECT_TRUE(c.importComplete.get());
  // The lot in the answer is stored at once; the test runs no sync in between.
  EXPECT_EQ(count(QStringLiteral("JobSite"), QStringLiteral("job_site_id_external = 'imp-1'")), 1);
}

// A failed request puts a fixed sentence in the result message and keeps the file, so the user can
// try again without choosing it anew. A later refusal that brings neither errors nor a message
// clears that sentence and returns the centre to its ready text.
TEST_F(ImportTest, FailuresAndRefusalsKeepTheFile) {
  ImportController c(orgServices());
  c.selectFile(csv("x\n"));
  service.once("POST", QStringLiteral("/import/lots/csv"), FakeResponse::json("{}", 500));
  run(c.importFile());
  EXPECT_EQ(c.resultMessage.get(), QStringLiteral("Failed to import file."));
  EXPECT_TRUE(c.selectedFile.get().has_value());
  service.once("POST", QStringLiteral("/import/lots/csv/validate"), FakeResponse::json(R"({"success":false})"));
  run(c.validateFile());
  EXPECT_TRUE(c.resultMessage.get().isEmpty());
  EXPECT_EQ(c.centerMessage.get(), kImportCenterReady);
}

TEST_F(ImportTest, AnAnswerForAFileNoLongerChosenIsDropped) {
  ImportController c(orgServices());
  c.selectFile(csv("x\n"));
  // The answer comes once the file is no longer chosen.
  bool cleared = false;
  service.once("POST", QStringLiteral("/import/lots/csv/validate"),
               FakeResponse::json(R"({"success":false,"validation_errors":[{"row_number":1,"message":"Bad"}]})")
                   .when([&cleared] { return cleared; }));
  bool done = false;
  // Takes pointers as parameters and captures nothing, so the coroutine does not depend on the
  // lambda object while it is suspended.
  auto validating = [](ImportController* controller, bool* finished) -> QCoro::Task<> {
    auto task = controller->validateFile();
    co_await std::move(task);
    *finished = true;
  };
  spawn(validating(&c, &done));
  // Waits until the request has reached the service. Clearing the file sooner would not test an
  // answer that is already on its way.
  ASSERT_TRUE(waitUntil([&] { return service.requestsTo(QStringLiteral("/import/lots/csv/validate")).size() == 1; }));
  c.clearSelectedFile();
  // Releases the held answer, now that its file is no longer chosen.
  cleared = true;
  ASSERT_TRUE(waitUntil([&] { return done; }));
  // The errors belong to a file that is gone, so they are dropped. The busy flag still has to be
  // cleared, and the centre shows the starting text, not the ready one.
  EXPECT_TRUE(c.validationErrors.get().empty());
  EXPECT_FALSE(c.isProcessing.get());
  EXPECT_EQ(c.centerMessage.get(), kImportCenterStart);
}

// The page is left while the file is out: the answer, when it comes, finds
// no controller and changes nothing (the sync brings the lots).
TEST_F(ImportTest, AnAnswerAfterThePageWasLeftChangesNothing) {
  addOrganisation();
  // Owned through a pointer so that the test can destroy it in the middle of the request.
  auto c = std::make_unique<ImportController>(orgServices());
  c->selectFile(csv("lot\n"));
  bool answer = false;
  FakeResponse held = FakeResponse::json(
      R"({"success":true,"message":"1 lot imported","job_sites":[{"job_site_id":1,)"
      R"("job_site_id_external":"imp-1","community_id":10,"account_id":100,"identifier":"9",)"
      R"("identifier_method":0,"source_type":0,"foundation_status":0,"framing_status":0,)"
      R"("preinspection_status":0,"mechanical_status":0,"drywall_status":0,"hvac_status":false,)"
      R"("cabinet_status":0,"tile_status":0,"countertop_status":0,"backsplash_status":0,)"
      R"("lvt_lvp_status":0,"sheet_vinyl_status":0,"wood_status":0,"carpet_status":0,)"
      R"("created_at":"2024-01-01T00:00:00Z","created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":1}]})");
  // The service holds the answer back until this returns true.
  held.ready = [&answer] { return answer; };
  service.once("POST", QStringLiteral("/import/lots/csv"), held);
  bool done = false;
  // Takes the running task itself, so nothing in here touches the controller after it has been
  // destroyed.
  auto importing = [](QCoro::Task<> task, bool* finished) -> QCoro::Task<> {
    co_await std::move(task);
    *finished = true;
  };
  spawn(importing(c->importFile(), &done));
  ASSERT_TRUE(waitUntil([&] { return service.requestsTo(QStringLiteral("/import/lots/csv")).size() == 1; }));
  // Destroys the controller while importFile is suspended. When the coroutine resumes it must find
  // this out before it uses any member.
  c.reset();
  answer = true;
  // The task must still come to its end, as otherwise whoever awaits it would hang.
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(count(QStringLiteral("JobSite"), QStringLiteral("job_site_id_external = 'imp-1'")), 0);
}

TEST_F(ImportTest, TemplatesAreSavedUnderASafeNameAndAFailureClearsTheBusyFlag) {
  ImportController c(orgServices());
  // The service suggests the file name in a header, and that may contain a path. Only the last
  // part, "passwd", is kept, and it gets the csv extension.
  service.once("GET", QStringLiteral("/import/lots/csv/template"),
               FakeResponse::bytes("a,b\n", "text/csv").header("x-veltrix-filename", "../../etc/passwd"));
  const auto downloaded = run(c.downloadTemplate(IdentifierMethod::address));
  EXPECT_FALSE(c.isDownloading.get());
  ASSERT_TRUE(downloaded.has_value());
  EXPECT_EQ(downloaded->name, QStringLiteral("passwd.csv"));
  const QString target = tempFile(QStringLiteral("saved.csv"));
  ASSERT_TRUE(c.saveTemplate(target, downloaded->bytes));
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), "a,b\n");
  // The identifier method is sent as its number; address is 1.
  EXPECT_EQ(service.last().queryValue(QStringLiteral("identifier_method")), QStringLiteral("1"));
  // The folder does not exist, so the file cannot be opened, and this is reported as false.
  EXPECT_FALSE(c.saveTemplate(tempFile(QStringLiteral("no such folder/saved.csv")), downloaded->bytes));

  // No name header this time, so the fixed name is used.
  service.once("GET", QStringLiteral("/import/lots/csv/template"), FakeResponse::bytes("x", "text/csv"));
  EXPECT_EQ(run(c.downloadTemplate(IdentifierMethod::lotBlock)).value_or(ImportTemplate{}).name, kTemplateFallbackName);

  // A failure returns no template, and the flag has to be cleared on this path too, or the page
  // would stay busy.
  service.once("GET", QStringLiteral("/import/lots/csv/template"), FakeResponse::json("{}", 500));
  EXPECT_FALSE(run(c.downloadTemplate(IdentifierMethod::manual)).has_value());
  EXPECT_FALSE(c.isDownloading.get());
}

// The template list from the keyboard alone: Space on the button opens it
// inside the window (in its accessibility tree, unlike a menu window), on
// its first entry; Tab stays in it, Escape closes it and gives the keyboard
// back; Down and Enter download the second template.
TEST_F(ImportTest, TheTemplateListWorksFromTheKeyboardAlone) {
  auto share = std::make_shared<ImportController>(orgServices());
  // Stands in for the system's save dialog and records what it was asked, so no window opens that
  // the test could not close.
  auto chooser = std::make_shared<test::ScriptedSaveChooser>();
  locator().add<SaveFileChooser>(chooser);
  service.on("GET", QStringLiteral("/import/lots/csv/template"), FakeResponse::bytes("x", "text/csv"));
  ImportView view(share);
  view.resize(900, 600);
  ASSERT_TRUE(showActive(&view));
  QPushButton* opener = view.templateButton();
  opener->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitForFocus(opener));
  // Looks the list up afresh on each use, because closing it removes the widget. The result of the
  // wait is not used; a list that never appeared comes back as null, which the callers check.
  const auto openList = [&]() -> QListWidget* {
    pressKey(Qt::Key_Space);
    QListWidget* list = nullptr;
    waitUntil([&] {
      list = view.findChild<QListWidget*>(QStringLiteral("templateMenu"));
      return list && list->isVisible() && QApplication::focusWidget() == list;
    });
    return list;
  };
  QListWidget* list = openList();
  ASSERT_NE(list, nullptr) << describeFocus();
  EXPECT_EQ(list->currentRow(), 0);
  QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
  // Searched from the application's root, the way a screen reader reaches it, so a list missing
  // from the tree is noticed.
  EXPECT_NE(accessibleChild(app, QAccessible::List, QStringLiteral("Templates")), nullptr);
  pressKey(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), list) << describeFocus();
  pressKey(Qt::Key_Escape);
  // Waits until the list is gone and not merely hidden, so the next lookup cannot find the old
  // one.
  ASSERT_TRUE(waitUntil([&] { return view.findChild<QListWidget*>(QStringLiteral("templateMenu")) == nullptr; }));
  EXPECT_TRUE(waitForFocus(opener)) << describeFocus();

  list = openList();
  ASSERT_NE(list, nullptr) << describeFocus();
  pressKey(Qt::Key_Down);
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return chooser->asked.size() == 1; }));
  // The answer carries no name header, so the fallback name is what the dialog suggests.
  EXPECT_EQ(chooser->asked.first().suggestedName, kTemplateFallbackName);
  // The second entry asks for method 2, the number under which lot and block lots are stored.
  EXPECT_EQ(service.last().queryValue(QStringLiteral("identifier_method")), QStringLiteral("2"));
  EXPECT_TRUE(waitUntil([&] { return view.findChild<QListWidget*>(QStringLiteral("templateMenu")) == nullptr; }));
  EXPECT_TRUE(waitForFocus(opener)) << describeFocus();
}

// "Open file..." from the keyboard: the chosen file takes the button's
// place, and the keys go on to its first action; cancelled, nothing changes.
TEST_F(ImportTest, AFileChosenByKeysLeavesTheKeysOnItsFirstAction) {
  auto share = std::make_shared<ImportController>(orgServices());
  auto chooser = std::make_shared<test::ScriptedOpenChooser>();
  locator().add<OpenFileChooser>(chooser);
  ImportView view(share);
  view.resize(900, 600);
  ASSERT_TRUE(showActive(&view));
  // The open button has the keys as soon as the page is shown, with no Tab before it.
  ASSERT_TRUE(waitForFocus(view.openButton())) << describeFocus();
  pressKey(Qt::Key_Space);
  // The chooser has no files yet and so answers as if cancelled: it was asked once, for a single
  // csv file, and no file is selected.
  ASSERT_EQ(chooser->asked.size(), 1);
  EXPECT_EQ(chooser->asked.first().extensions, QStringList{QStringLiteral("csv")});
  EXPECT_FALSE(chooser->asked.first().several);
  EXPECT_FALSE(share->selectedFile.get().has_value());

  const QString file = csv("community,builder,address\n");
  // From now on the chooser answers with this file.
  chooser->files = {file};
  pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return share->selectedFile.get() == file; }));
  EXPECT_FALSE(view.openButton()->isVisible());
  // The button that held the focus is hidden by now. Unless the page hands the keys on, they would
  // have no useful place.
  EXPECT_TRUE(waitForFocus(view.validateButton())) << describeFocus();
}

// VALIDATE or IMPORT pressed from the keyboard keeps the keys while the
// file is out: a second press sends nothing and removes nothing, "Remove
// file" cannot be reached meanwhile, and the answer is shown when it comes.
TEST_F(ImportTest, TheRunningActionKeepsTheKeysAndItsAnswerIsAlwaysShown) {
  struct Action {
    const char* name;
    const char* path;
  };
  // Each round has a controller and a view of its own, so no state of the first action reaches the
  // second.
  for (const Action& pressedAction :
       {Action{"VALIDATE", "/import/lots/csv/validate"}, Action{"IMPORT", "/import/lots/csv"}}) {
    const char* action = pressedAction.name;
    const QString path = QString::fromUtf8(pressedAction.path);
    SCOPED_TRACE(action);
    auto share = std::make_shared<ImportController>(orgServices());
    ImportView view(share);
    view.resize(900, 600);
    ASSERT_TRUE(showActive(&view));
    share->selectFile(csv("community,builder,address\n"));
    bool answer = false;
    FakeResponse held =
        FakeResponse::json(R"({"success":false,"validation_errors":[{"row_number":2,"message":"Bad"}]})");
    held.ready = [&answer] { return answer; };
    service.once("POST", path, held);
    QWidget* pressed = tabToNamed(QString::fromUtf8(action));
    ASSERT_NE(pressed, nullptr) << describeFocus();
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return service.requestsTo(path).size() == 1; }));
    ASSERT_TRUE(share->isProcessing.get());
    EXPECT_EQ(QApplication::focusWidget(), pressed) << describeFocus();
    // Pressed again while the answer is held back; the request count further down shows that
    // nothing more was sent.
    pressKey(Qt::Key_Space);
    // Expected to fail: while the action runs, tabbing must not come upon the remove button.
    EXPECT_FALSE(tabUntil([] { return focusNamed(QStringLiteral("Remove file")); })) << describeFocus();
    // The tabbing above moved the keys away, so they are brought back to the running action for
    // one more press.
    EXPECT_TRUE(backtabUntil([&] { return QApplication::focusWidget() == pressed; })) << describeFocus();
    pressKey(Qt::Key_Space);
    answer = true;
    ASSERT_TRUE(waitUntil([&] { return !share->isProcessing.get(); }));
    // Three presses in all, and still just the one request.
    EXPECT_EQ(service.requestsTo(path).size(), 1u);
    EXPECT_TRUE(share->selectedFile.get().has_value());
    ASSERT_EQ(share->validationErrors.get().size(), 1u);
    // Once the answer is in, the file can be removed again, and the keys are still on the action
    // that was pressed.
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("removeFileButton"))->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), pressed) << describeFocus();
  }
}

// A suggested file name and the name it must become, with csv as the extension and fallback.csv as
// the last resort.
struct NameCase {
  const char* suggestion;
  const char* expected;
};

class SafeNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeNameTest, KeepsOnlyASafeBaseNameWithTheExtension) {
  EXPECT_EQ(safeSuggestedFileName(QString::fromUtf8(GetParam().suggestion), QStringLiteral("csv"),
                                  QStringLiteral("fallback.csv")),
            QString::fromUtf8(GetParam().expected));
}

// Only the part after the last slash or backslash is used. Control characters, the colon, the
// question mark and a leading dot are taken out, so "a:b?.CSV" gives ab.csv. A csv ending in any
// case is not doubled, while lots.exe becomes lots.exe.csv. CON and lpt1 are device names on
// Windows, with or without an extension, and give the fallback, as do ".." and an empty name.
INSTANTIATE_TEST_SUITE_P(Names, SafeNameTest,
                         ::testing::Values(NameCase{"lots.csv", "lots.csv"}, NameCase{"lots", "lots.csv"},
                                           NameCase{"lots.exe", "lots.exe.csv"}, NameCase{"../x.csv", "x.csv"},
                                           NameCase{"..\\..\\x.csv", "x.csv"}, NameCase{"..", "fallback.csv"},
                                           NameCase{"", "fallback.csv"}, NameCase{"CON.csv", "fallback.csv"},
                                           NameCase{"lpt1", "fallback.csv"}, NameCase{"a\tb\x01.csv", "ab.csv"},
                                           NameCase{"a:b?.CSV", "ab.csv"}, NameCase{".hidden", "hidden.csv"}));

}  // namespace
}  // namespace veltrix::test

namespace veltrix::test {
namespace {

TEST_F(CrawlerTest, EveryControlOfTheCrawlerAndImportPagesHasAName) {
  service.on(
      "GET", QStringLiteral("/crawler/community/list"),
      FakeResponse::json(R"([{"crawler_community_id":3,"builder_name":"C","community_name":"Three",)"
                         R"("market_choices":["Austin","Dallas"],"status":0,"created_at":"2024-01-01T00:00:00Z",)"
                         R"("created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":1}])"));
  CrawlerView crawlers(crawlerController());
  crawlers.show();
  ASSERT_TRUE(waitUntil([&] { return crawlers.showsPanes(); }));
  // Picks a finding, a market and the alias option, so that the fields inside the opened option
  // are checked along with the rest.
  crawlers.controller().fromCrawlerCommunity(crawlers.controller().lists().pending[0]);
  crawlers.controller().setSelectedMarket(QStringLiteral("Austin"));
  crawlers.controller().setChoice(CrawlerChoice::alias);
  ASSERT_TRUE(settleLayouts());
  EXPECT_EQ(controlsWithoutAccessibleName(&crawlers), QStringList());

  auto importShare = std::make_shared<ImportController>(orgServices());
  ImportController& importing = *importShare;
  ImportView page(importShare);
  page.show();
  EXPECT_EQ(controlsWithoutAccessibleName(&page), QStringList());
  // Creates an empty file; the temporary QFile closes it at the end of the statement.
  QFile(tempFile(QStringLiteral("a.csv"))).open(QIODevice::WriteOnly);
  importing.selectFile(tempFile(QStringLiteral("a.csv")));
  // Checked a second time, because choosing a file swaps the open button for the file's own
  // actions.
  EXPECT_EQ(controlsWithoutAccessibleName(&page), QStringList());
}

}  // namespace
}  // namespace veltrix::test
