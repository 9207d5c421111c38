// Every dialog that holds a type-ahead field, used from the keyboard alone:
// opened through its page on the real route stack, its list waited for,
// a word typed key by key, a suggestion chosen with Down and Enter, the
// dialog confirmed with Enter, and what reached the stand-in service read
// (or, for work made offline, what the client kept). The removal dialogs
// of the same pages are walked by keys alike.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "community_fixture.h"
#include "controllers/navigation_controller.h"
#include "modules/builder/org_pages.h"
#include "modules/community/community_pages.h"
#include "modules/dashboard/admin_pages.h"
#include "modules/division/division_detail_controller.h"
#include "modules/tasks/filter_chips.h"
#include "modules/tasks/task_filters_dialog.h"
#include "modules/tasks/tasks_pages.h"
#include "modules/teams/teams_controller.h"
#include "navigation/navigator_host.h"
#include "navigation/route_table.h"
#include "support/accessibility_check.h"
#include "support/focus_recorder.h"
#include "support/test_rows.h"
#include "support/user_input.h"
#include "widgets/dialog_flow.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/search_choose_field.h"
#include "widgets/small_controls.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

using test::FakeResponse;
using test::waitUntil;

class TypeAheadDialogsTest : public test::HostedPagesTest {
 protected:
  std::vector<LeRoute> routes() override {
    RoutePages pages = communityRoutePages();
    pages.merge(adminRoutePages());
    pages.merge(orgRoutePages());
    pages.merge(taskRoutePages());
    return makeRouteTable([] { return RailAudience{true, true, false, false}; }, std::move(pages));
  }
  void addRowsBeforeTheWindow() override {
    db::DivisionMarketCompanion link = db::testing::rows::divisionMarket(1, 1, 1);
    link.createdAt = Timestamp::fromUnixSeconds(0, true);
    link.createdBy = 1;
    link.updatedAt = link.createdAt;
    link.updatedBy = 1;
    run(db->divisionMarket().insertOnConflictUpdate(link));
    addUser(201, QStringLiteral("Grace"), QStringLiteral("Kim"));
    addTeam(4, QStringLiteral("Framing"), {{201, AssignmentRole::field}});
  }

  // The page's control of that name, once the page shows it.
  QWidget* pageControl(const QString& name) {
    QWidget* found = nullptr;
    waitUntil([&] {
      found = host->currentPage() ? host->currentPage()->findChild<QWidget*>(name) : nullptr;
      return found && found->isVisible() && found->isEnabled();
    });
    // A user sees the page before clicking: it has had its first turn, in
    // which it places its first focus.
    QCoreApplication::processEvents();
    return found;
  }

  // The directory finds Maya Reed; creating her and reading her settings succeed.
  static FakeResponse directoryAnswer() {
    return FakeResponse::json(R"({"results":[{"username":"mreed","first_name":"Maya","last_name":"Reed",
        "email":"mreed@example.com"}],"success":true,"message":""})");
  }
  void answerAddUser(FakeResponse directory) {
    service.on("GET", QStringLiteral("/user/search/ad"), std::move(directory));
    service.on("POST", QStringLiteral("/user/new/ad"),
               FakeResponse::json(R"({"success":true,"user":{"user_id":301,"user_type":1,"username":"mreed",
                   "email":"mreed@example.com","first_name":"Maya","last_name":"Reed","is_enabled":true}})"));
    service.on("GET", QStringLiteral("/user/config"),
               FakeResponse::json(R"({"user":{"user_id":301,"user_type":1,"username":"mreed","email":"m@example.com",
                   "first_name":"Maya","last_name":"Reed","is_enabled":true},"divisions":[],"markets":[],"roles":[3]})"));
  }
};

// How far a Tab walk goes: through a dialog's fields, and through a whole
// page with the window's frame.
constexpr int kMostTabsInDialog = 12;
constexpr int kMostTabsOnPage = 80;

// Tabs on until the focus is in the field, as a keyboard user gets there;
// a choice the dialog made already is removed with its chip's button.
// `keyed` tells whether it took a key: the keys may be there already,
// handed on from the field before.
bool tabTo(SearchChooseField* field, bool* keyed = nullptr) {
  // A user tabs there once the dialog shows the field: some show a spinner
  // in its place until their choices are read.
  if (!waitUntil([field] { return field->isVisible(); })) return false;
  if (keyed) *keyed = false;
  for (int i = 0; i < kMostTabsInDialog; ++i) {
    if (QApplication::focusWidget() == field->lineEdit()) return true;
    if (keyed) *keyed = true;
    if (QApplication::focusWidget() == field->chipDelete()) {
      test::pressKey(Qt::Key_Space);
      continue;
    }
    test::pressKey(Qt::Key_Tab);
  }
  return QApplication::focusWidget() == field->lineEdit();
}

// In the focused type-ahead: waits for its list (when the user's key brought
// the focus there), types the word key by key and chooses the first
// suggestion with Down and Enter, which must be `first`. The choice shows as
// the field's chip, or as `shown` says for a field that shows its choices
// elsewhere.
void chooseByKeys(SearchChooseField* field, const QString& word, const QString& first,
                  const std::function<bool()>& shown = nullptr, bool keyed = true) {
  // A field that waits for a few letters shows nothing before them.
  if (keyed && field->minimumSearchLength() == 0) {
    ASSERT_NE(test::waitForPopup(), nullptr)
        << "the list shows when the user reaches the field; " << test::describeFocus();
  }
  test::typeText(word);
  EXPECT_EQ(field->lineEdit()->text(), word) << test::describeFocus();
  ASSERT_TRUE(waitUntil([&] { return field->suggestionsShown() && field->shownLines().value(0) == first; }))
      << field->shownLines().join(u'|').toStdString();
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  if (shown) {
    ASSERT_TRUE(waitUntil(shown)) << test::describeFocus();
    return;
  }
  // A line may add a detail after a dash; the chip shows the name alone.
  const QString name = first.section(QStringLiteral(" \u2014 "), 0, 0);
  ASSERT_TRUE(waitUntil([&] { return field->choice() == name; }))
      << field->choice().value_or(QString()).toStdString() << "; " << test::describeFocus();
  // Its × is named after what it removes.
  EXPECT_EQ(field->chipDelete()->accessibleName(), QStringLiteral("Remove ") + name);
}

// The labels of the chips of that name the page or dialog shows.
QStringList chipLabelsIn(QWidget* root, const char* name) {
  QStringList labels;
  for (auto* chip : root->findChildren<DeletableChip*>(QString::fromUtf8(name))) {
    if (chip->isVisible()) labels << chip->label();
  }
  return labels;
}

// One dialog: how to reach it and its field, what to type and choose, the
// keys for its other fields, and what the service must have been sent.
struct TypeAheadCase {
  const char* name;
  const char* path;
  QVariant argument;
  // The stand-in's answers, and anything the page needs first.
  std::function<void()> arrange;
  // The page's control that opens the dialog.
  const char* opener;
  // Keys for the dialog's other fields before the type-ahead; Tab then
  // leads to it.
  std::function<void()> keysBefore;
  const char* field;
  QString word;
  // The suggestion Down picks: the first the word finds.
  QString first;
  // Keys after the choice, for the dialog's other fields.
  std::function<void(QWidget* panel)> keysAfter;
  // The request the confirm sent and what it must hold.
  QString request;
  std::function<void(const test::RecordedRequest&)> check;
  // Whether the stand-in's answer is a success that closes the dialog;
  // a refusal keeps it open, and Escape closes it then.
  bool closes = true;
  // For work made offline, or kept by the page alone, in place of a
  // request: what the client kept or the page shows.
  std::function<bool()> kept = nullptr;
  // For a field that shows its choice outside itself: what shows once chosen.
  std::function<bool(QWidget* panel)> chosenShows = nullptr;
};

// Tabs to the dialog's type-ahead of that name and chooses there.
std::function<void(QWidget*)> alsoChoose(const char* field, QString word, QString first) {
  return [field, word, first](QWidget* panel) {
    auto* next = panel->findChild<SearchChooseField*>(QString::fromUtf8(field));
    ASSERT_NE(next, nullptr) << field;
    bool keyed = false;
    ASSERT_TRUE(tabTo(next, &keyed)) << test::describeFocus();
    chooseByKeys(next, word, first, nullptr, keyed);
  };
}

// In the task filters: the markets' search opened from its button, by keys.
void openMarketSearch() {
  ASSERT_NE(test::tabToNamed(QStringLiteral("Add Markets"), kMostTabsInDialog), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
}

nlohmann::json bodyOf(const test::RecordedRequest& request) {
  return nlohmann::json::parse(request.body.toStdString(), nullptr, false);
}

QString queryOf(const test::RecordedRequest& request, const char* key) {
  return request.queryValue(QString::fromUtf8(key));
}

constexpr const char* kStamp =
    R"("created_at":"2024-01-01T00:00:00Z","created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":1)";

QByteArray stamped(const char* prefix, const char* suffix = "}}") { return QByteArray(prefix) + kStamp + suffix; }

TEST_F(TypeAheadDialogsTest, EveryTypeAheadDialogWorksFromTheKeyboardAlone) {
  const std::vector<TypeAheadCase> cases = {
      {"add user",
       "/users",
       {},
       [this] { answerAddUser(directoryAnswer()); },
       "addUserButton",
       [] {},
       "directoryUserField",
       QStringLiteral("Mr"),
       QStringLiteral("mreed \u2014 mreed@example.com"),
       [](QWidget*) {},
       QStringLiteral("/user/new/ad"),
       [](const test::RecordedRequest& r) { EXPECT_EQ(queryOf(r, "username"), QStringLiteral("mreed")); }},
      {"add team",
       "/teams",
       {},
       [this] {
         service.on("POST", QStringLiteral("/team/new"),
                    FakeResponse::json(stamped(R"({"success":true,"team":{"team_id":9,"division_id":1,"market_id":1,
                        "team_name":"Night Crew",)")));
       },
       "addTeamButton",
       [] { test::typeText(QStringLiteral("Night Crew")); },
       "teamDivisionField",
       QStringLiteral("Div"),
       QStringLiteral("Division 1 (Austin)"),
       [](QWidget*) {},
       QStringLiteral("/team/new"),
       [](const test::RecordedRequest& r) {
         EXPECT_EQ(queryOf(r, "team_name"), QStringLiteral("Night Crew"));
         EXPECT_EQ(queryOf(r, "division_id"), QStringLiteral("1"));
       }},
      {"add member",
       "/teams",
       {},
       [this] {
         auto& teams = locator().get<TeamsController>();
         waitUntil([&] { return !run(db->getTeamListData(4).get()).empty(); });
         teams.selectTeam(*run(db->getTeamListData(4).getSingleOrNull()));
         service.on(
             "GET", QStringLiteral("/team/user/search"),
             FakeResponse::json(R"({"users":[{"user_id":202,"user_type":1,"username":"byoung","email":"b@example.com",
                        "first_name":"Bob","last_name":"Young","is_enabled":true}],"success":true,"message":""})"));
         service.on(
             "POST", QStringLiteral("/team/user/add"),
             FakeResponse::json(stamped(R"({"success":true,"team_user":{"team_user_id":9,"team_id":4,"user_id":202,
                        "assignment_role":1,)")));
       },
       "addMemberButton",
       [] {},
       "teamUserField",
       QStringLiteral("By"),
       QStringLiteral("byoung \u2014 b@example.com"),
       [](QWidget*) {},
       QStringLiteral("/team/user/add"),
       [](const test::RecordedRequest& r) { EXPECT_EQ(queryOf(r, "user_id"), QStringLiteral("202")); }},
      {"add builder to a community", "/community/detail", QVariant::fromValue<qlonglong>(10),
       [this] {
         service.on("POST", QStringLiteral("/community/account/add"),
                    FakeResponse::json(stamped(R"({"success":true,"community_account":{"community_account_id":7,
                        "community_id":10,"account_id":101,)")));
       },
       "addBuilderButton", [] {}, "builderField", QStringLiteral("Br"), QStringLiteral("Brick"), [](QWidget*) {},
       QStringLiteral("/community/account/add"),
       [](const test::RecordedRequest& r) { EXPECT_EQ(queryOf(r, "account_id"), QStringLiteral("101")); }},
      {"assign user", "/community/detail", QVariant::fromValue<qlonglong>(10),
       [this] {
         service.on("GET", QStringLiteral("/community/assignment/search/user"),
                    FakeResponse::json(R"([{"assigned_entity_id":201,"assignment_type":0,"name":"Grace Kim"}])"));
         service.on("POST", QStringLiteral("/community/assignment/new"),
                    FakeResponse::json(stamped(R"({"success":true,"community_assignment":{"community_assignment_id":5,
                        "community_id":10,"assigned_entity_id":201,"assignment_type":0,"assignment_role":1,)")));
       },
       "assignUserButton", [] {}, "assignmentSearch", QStringLiteral("Gr"), QStringLiteral("Grace Kim"),
       [](QWidget*) {}, QStringLiteral("/community/assignment/new"),
       [](const test::RecordedRequest& r) {
         EXPECT_EQ(queryOf(r, "assigned_entity_id"), QStringLiteral("201"));
         EXPECT_EQ(queryOf(r, "assignment_type"), QStringLiteral("0"));
       }},
      {"assign team", "/community/detail", QVariant::fromValue<qlonglong>(10),
       [this] {
         service.on("GET", QStringLiteral("/community/assignment/search/team"),
                    FakeResponse::json(R"([{"assigned_entity_id":4,"assignment_type":1,"name":"Framing"}])"));
         service.on("POST", QStringLiteral("/community/assignment/new"),
                    FakeResponse::json(stamped(R"({"success":true,"community_assignment":{"community_assignment_id":6,
                        "community_id":10,"assigned_entity_id":4,"assignment_type":1,"assignment_role":0,)")));
       },
       "assignTeamButton", [] {}, "assignmentSearch", QStringLiteral("Fr"), QStringLiteral("Framing"), [](QWidget*) {},
       QStringLiteral("/community/assignment/new"),
       [](const test::RecordedRequest& r) {
         EXPECT_EQ(queryOf(r, "assigned_entity_id"), QStringLiteral("4"));
         EXPECT_EQ(queryOf(r, "assignment_type"), QStringLiteral("1"));
       }},
      {"assign team, the first of two that match", "/community/detail", QVariant::fromValue<qlonglong>(10),
       [this] {
         service.on("GET", QStringLiteral("/community/assignment/search/team"),
                    FakeResponse::json(R"([{"assigned_entity_id":4,"assignment_type":1,"name":"Austin Crew"},
                        {"assigned_entity_id":5,"assignment_type":1,"name":"Austin Framing"}])"));
         service.on("POST", QStringLiteral("/community/assignment/new"),
                    FakeResponse::json(stamped(R"({"success":true,"community_assignment":{"community_assignment_id":7,
                        "community_id":10,"assigned_entity_id":4,"assignment_type":1,"assignment_role":0,)")));
       },
       "assignTeamButton", [] {}, "assignmentSearch", QStringLiteral("Aus"), QStringLiteral("Austin Crew"),
       [](QWidget*) {}, QStringLiteral("/community/assignment/new"),
       [](const test::RecordedRequest& r) {
         EXPECT_EQ(queryOf(r, "assigned_entity_id"), QStringLiteral("4"));
         EXPECT_EQ(queryOf(r, "assignment_type"), QStringLiteral("1"));
       }},
      {"new community",
       "/community",
       {},
       [this] {
         service.on("POST", QStringLiteral("/community/new"),
                    FakeResponse::json(R"({"success":false,"message":"Name taken"})"));
       },
       "newCommunityButton",
       [] { test::typeText(QStringLiteral("Pine Ridge")); },
       "marketField",
       QStringLiteral("Au"),
       QStringLiteral("Austin"),
       alsoChoose("builderField", QStringLiteral("Br"), QStringLiteral("Brick")),
       QStringLiteral("/community/new"),
       [](const test::RecordedRequest& r) {
         const auto body = bodyOf(r);
         EXPECT_EQ(body.value("community_name", ""), "Pine Ridge");
         EXPECT_EQ(body.value("market_id", 0), 1);
         EXPECT_EQ(body.value("account_ids", nlohmann::json()), nlohmann::json::array({101}));
       },
       false},
      {"new builder",
       "/accounts",
       {},
       [this] {
         service.on("POST", QStringLiteral("/account/new"),
                    FakeResponse::json(R"({"success":false,"message":"Taken"})"));
       },
       "newBuilderButton",
       [] { test::typeText(QStringLiteral("Pine Homes")); },
       "marketField",
       QStringLiteral("Au"),
       QStringLiteral("Austin"),
       alsoChoose("divisionField", QStringLiteral("Div"), QStringLiteral("Division 1")),
       QStringLiteral("/account/new"),
       [](const test::RecordedRequest& r) {
         const auto body = bodyOf(r);
         EXPECT_EQ(body.value("account_name", ""), "Pine Homes");
         EXPECT_EQ(body.value("market_id", 0), 1);
         EXPECT_EQ(body.value("division_id", 0), 1);
       },
       false},
      {"add division to a builder", "/accounts/detail", QVariant::fromValue<qlonglong>(101),
       [this] {
         service.on("POST", QStringLiteral("/account/division/add"),
                    FakeResponse::json(stamped(R"({"success":true,"division_account_config":{
                        "division_account_config_id":66,"division_id":1,"account_id":101,"division_account_name":"Brick",)")));
       },
       "addDivisionButton", [] {}, "divisionField", QStringLiteral("Div"), QStringLiteral("Division 1"),
       [](QWidget*) {}, QStringLiteral("/account/division/add"),
       [](const test::RecordedRequest& r) {
         EXPECT_EQ(queryOf(r, "division_id"), QStringLiteral("1"));
         EXPECT_EQ(queryOf(r, "account_id"), QStringLiteral("101"));
         EXPECT_EQ(queryOf(r, "division_account_name"), QStringLiteral("Brick"));
       }},
      {"add market to a division",
       "/division",
       {},
       [this] {
         auto& divisions = locator().get<DivisionDetailController>();
         divisions.selectDivision(run(db->division().select(QStringLiteral("division_id = 1"), {}).getSingle()));
         service.on(
             "POST", QStringLiteral("/division/market/add"),
             FakeResponse::json(stamped(R"({"success":true,"message":"","division_market":{"division_market_id":40,
                        "division_id":1,"market_id":2,)")));
       },
       "addMarketButton",
       [] {},
       "marketField",
       QStringLiteral("Da"),
       QStringLiteral("Dallas"),
       [](QWidget*) {},
       QStringLiteral("/division/market/add"),
       [](const test::RecordedRequest& r) {
         EXPECT_EQ(queryOf(r, "division_id"), QStringLiteral("1"));
         EXPECT_EQ(queryOf(r, "market_id"), QStringLiteral("2"));
       }},
      {"new lot, builder and community chosen again",
       "/community/detail",
       QVariant::fromValue<qlonglong>(10),
       [] {},
       "newLotButton",
       [] { test::typeText(QStringLiteral("Lot12")); },
       "builderField",
       QStringLiteral("Ac"),
       QStringLiteral("Acme"),
       alsoChoose("communityField", QStringLiteral("Oak"), QStringLiteral("Oak Hill")),
       {},
       {},
       true,
       [this] {
         // Kept, and the new lot's page shows.
         return count(QStringLiteral("JobSite"),
                      QStringLiteral("identifier = 'Lot12' AND community_id = 10 AND account_id = 100")) == 1 &&
                currentPath() == QStringLiteral("/lots/detail");
       }},
      {"new trigger for a builder", "/job-site-trigger", QVariant::fromValue<qlonglong>(1),
       [this] {
         service.on("GET", QStringLiteral("/division/triggers/jobsite/names"),
                    FakeResponse::json(R"([{"job_site_task_name_id":50,"task_name":"Order Cabinets"},
                        {"job_site_task_name_id":51,"task_name":"Walk"}])"));
         service.on("GET", QStringLiteral("/division/triggers/jobsite"), FakeResponse::json("[]"));
         service.on("POST", QStringLiteral("/division/triggers/jobsite/add"),
                    FakeResponse::json(stamped(R"({"success":true,"message":"","job_site_task_trigger":{
                        "job_site_task_trigger_id":9,"division_id":1,"product_type":0,"should_skip_task":false,
                        "stage_type":1,"stage_value":2,"job_site_task_name_id":51,"task_name":"Walk",)")));
       },
       "newTriggerButton",
       [] {
         // The task name once the names are in, the target a builder, the
         // next stage and its first status: each drop-down by its arrow keys.
         ASSERT_TRUE(waitUntil([] {
           auto* names = qobject_cast<QComboBox*>(QApplication::focusWidget());
           return names && names->count() == 2;
         })) << test::describeFocus();
         for (const int downs : {2, 2, 1, 1}) {
           for (int i = 0; i < downs; ++i) test::pressKey(Qt::Key_Down);
           test::pressKey(Qt::Key_Tab);
         }
       },
       "triggerMarketField", QStringLiteral("Au"), QStringLiteral("Austin"),
       alsoChoose("triggerBuilderField", QStringLiteral("Ac"), QStringLiteral("Acme")),
       QStringLiteral("/division/triggers/jobsite/add"),
       [](const test::RecordedRequest& r) {
         const auto body = bodyOf(r);
         EXPECT_EQ(body.value("job_site_task_name_id", 0), 51);
         EXPECT_EQ(body.value("market_id", 0), 1);
         EXPECT_EQ(body.value("account_id", 0), 100);
         EXPECT_NE(body.value("stage_value", 0), 0);
       }},
      {"task filters: a market and its builder, saved for the page alone",
       "/order-tasks",
       {},
       [] {},
       "taskFilterButton",
       openMarketSearch,
       "marketFilterField",
       QStringLiteral("Au"),
       QStringLiteral("Austin"),
       [](QWidget* panel) {
         auto* builders = panel->findChild<TaskFilterSection*>(QStringLiteral("builderSection"));
         ASSERT_TRUE(waitUntil([&] { return builders->toggleButton()->isEnabled(); }));
         ASSERT_NE(test::tabToNamed(QStringLiteral("Add Builders"), kMostTabsInDialog), nullptr)
             << test::describeFocus();
         test::pressKey(Qt::Key_Space);
         chooseByKeys(builders->field(), QStringLiteral("Ac"), QStringLiteral("Acme"),
                      [builders] { return builders->chipLabels() == QStringList{QStringLiteral("Acme")}; });
       },
       {},
       {},
       true,
       [this] {
         // Saved with Enter: the page's chips show the filter.
         QWidget* page = host->currentPage();
         return chipLabelsIn(page, "marketFilterChip") == QStringList{QStringLiteral("Austin")} &&
                chipLabelsIn(page, "builderFilterChip") == QStringList{QStringLiteral("Builders (1)")};
       },
       [](QWidget* panel) {
         auto* markets = panel->findChild<TaskFilterSection*>(QStringLiteral("marketSection"));
         return markets->chipLabels() == QStringList{QStringLiteral("Austin")};
       }},
  };
  for (const TypeAheadCase& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearRecords();
    if (c.argument.isValid()) {
      navigation->push(QString::fromUtf8(c.path), c.argument);
    } else {
      navigation->go(QString::fromUtf8(c.path));
    }
    c.arrange();
    QWidget* opener = pageControl(QString::fromUtf8(c.opener));
    ASSERT_NE(opener, nullptr) << c.opener;
    test::clickOn(opener);
    ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
    QWidget* panel = openDialogPanels().last();
    auto* field = panel->findChild<SearchChooseField*>(QString::fromUtf8(c.field));
    ASSERT_NE(field, nullptr) << c.field;
    ASSERT_TRUE(test::waitForFocusInside(panel)) << test::describeFocus();
    c.keysBefore();
    ASSERT_TRUE(tabTo(field)) << test::describeFocus();
    chooseByKeys(field, c.word, c.first,
                 c.chosenShows ? std::function<bool()>([&] { return c.chosenShows(panel); }) : nullptr);
    if (HasFatalFailure()) return;
    EXPECT_EQ(openDialogPanels().size(), 1);
    c.keysAfter(panel);
    if (HasFatalFailure()) return;
    const QPointer<QWidget> openerLeft(opener);
    test::pressKey(Qt::Key_Return);
    if (c.kept) {
      ASSERT_TRUE(waitUntil(c.kept)) << test::describeFocus();
    } else {
      ASSERT_TRUE(waitUntil([&] { return service.requestsTo(c.request).size() == 1; })) << test::describeFocus();
      c.check(service.requestsTo(c.request).first());
    }
    if (!c.closes) {
      ASSERT_TRUE(waitUntil([&] { return !confirmButtonOf(panel)->isBusy(); }));
      test::pressKey(Qt::Key_Escape);
    }
    ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); })) << test::describeFocus();
    // The focus is back on the page's control that opened the dialog, while
    // the page shows (a new lot's own page follows its dialog).
    EXPECT_TRUE(waitUntil([&] {
      return !openerLeft || !openerLeft->isVisible() || QApplication::focusWidget() == openerLeft;
    })) << test::describeFocus();
  }
}

// Chooses `first`, the first suggestion for `word`, in the field as a user
// does: reached by Tab and chosen with Down and Enter, or clicked into and
// chosen with a click on the suggestion. True once the field shows it.
// `moves`, when given, records where the focus goes from the choosing key or click on.
bool chooseIn(SearchChooseField* field, const QString& word, const QString& first, bool byMouse,
              const std::function<bool()>& shown = nullptr, std::unique_ptr<test::FocusRecorder>* moves = nullptr) {
  if (byMouse) {
    // A choice the dialog made already is removed with a click on its chip's button.
    if (field->choice()) test::clickOn(field->chipDelete());
    if (!waitUntil([field] { return field->lineEdit()->isVisible() && field->lineEdit()->isEnabled(); })) return false;
    test::clickOn(field->lineEdit());
  } else if (!tabTo(field)) {
    return false;
  }
  test::typeText(word);
  if (!waitUntil([&] { return field->suggestionsShown() && field->shownLines().value(0) == first; })) return false;
  if (moves) *moves = std::make_unique<test::FocusRecorder>();
  if (byMouse) {
    auto* list = qobject_cast<QAbstractItemView*>(test::waitForPopup());
    if (!list) return false;
    test::clickOnItem(list, list->model()->index(0, 0));
  } else {
    test::pressKey(Qt::Key_Down);
    test::pressKey(Qt::Key_Return);
  }
  return waitUntil(shown ? shown : std::function<bool()>([&] { return field->choice() == first; }));
}

// A type-ahead as its user meets it: the page and how its field is reached,
// what is chosen there, where the keys must go then, and what the next
// Enter does with the choice still made.
struct HandOnCase {
  const char* name;
  const char* path;
  QVariant argument;
  std::function<void()> arrange;
  // Opens the field's dialog or part of the page, and fills what comes before it.
  std::function<void()> reach;
  const char* field;
  QString word;
  QString first;
  // The control the keys go to from the choice: the next input, or the
  // form's confirm when none is left.
  QString landsOn;
  // What comes of the next Enter (and of the keys after it): the choice kept.
  std::function<void()> afterEnter;
  std::function<bool()> kept;
  // For a field that shows its choice outside itself: what shows once chosen.
  std::function<bool()> chosenShows = nullptr;
};

// Every type-ahead, chosen in by keys and by mouse, hands the keys on as a
// filled field does: to the next input, or to the form's confirm when none
// is left; never to the remove button of the chip just made, so the next
// Enter goes on with the choice instead of taking it back.
TEST_F(TypeAheadDialogsTest, EveryTypeAheadHandsTheKeysOnAfterAChoice) {
  const auto openDialogBy = [this](const char* opener, std::function<void()> before) {
    return [this, opener, before] {
      // The one the page shows once it has had its turn (a row of chips built again builds its buttons anew).
      QWidget* button = nullptr;
      ASSERT_TRUE(waitUntil([&] {
        button = pageControl(QString::fromUtf8(opener));
        return button && button->isVisible();
      })) << opener;
      test::clickOn(button);
      ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
      ASSERT_TRUE(test::waitForFocusInside(openDialogPanels().last())) << test::describeFocus();
      before();
    };
  };
  const auto inDialog = [](const char* name) -> SearchChooseField* {
    QWidget* panel = openDialogPanels().isEmpty() ? nullptr : openDialogPanels().last();
    return panel ? panel->findChild<SearchChooseField*>(QString::fromUtf8(name)) : nullptr;
  };
  // Each lot made is new.
  QString lot;
  const HandOnCase cases[] = {
      {"new community's market",
       "/community",
       {},
       [this] {
         service.on("POST", QStringLiteral("/community/new"),
                    FakeResponse::json(R"({"success":false,"message":"Name taken"})"));
       },
       openDialogBy("newCommunityButton", [] { test::typeText(QStringLiteral("Pine Ridge")); }),
       "marketField",
       QStringLiteral("Au"),
       QStringLiteral("Austin"),
       QStringLiteral("Search for builder"),
       // The builder next, from the field the keys are in, then Enter from the confirm.
       [&] {
         test::typeText(QStringLiteral("Br"));
         SearchChooseField* builders = inDialog("builderField");
         ASSERT_TRUE(waitUntil([&] { return builders->suggestionsShown(); })) << test::describeFocus();
         test::pressKey(Qt::Key_Down);
         test::pressKey(Qt::Key_Return);
         ASSERT_TRUE(waitUntil([&] { return builders->choice() == QStringLiteral("Brick"); }));
         ASSERT_TRUE(waitUntil([] { return test::focusNamed(QStringLiteral("Save")); })) << test::describeFocus();
         test::pressKey(Qt::Key_Return);
       },
       [this] {
         const auto sent = service.requestsTo(QStringLiteral("/community/new"));
         return sent.size() == 1 && bodyOf(sent.first()).value("market_id", 0) == 1 &&
                bodyOf(sent.first()).value("account_ids", nlohmann::json()) == nlohmann::json::array({101});
       }},
      {"new builder's market",
       "/accounts",
       {},
       [this] {
         service.on("POST", QStringLiteral("/account/new"),
                    FakeResponse::json(R"({"success":false,"message":"Taken"})"));
       },
       openDialogBy("newBuilderButton", [] { test::typeText(QStringLiteral("Pine Homes")); }),
       "marketField",
       // The lone division is chosen already: on to the national builder.
       QStringLiteral("Au"),
       QStringLiteral("Austin"),
       QStringLiteral("Select a national builder (optional)"),
       [] {},
       [this] {
         const auto sent = service.requestsTo(QStringLiteral("/account/new"));
         return sent.size() == 1 && bodyOf(sent.first()).value("market_id", 0) == 1;
       }},
      {"create new lot's builder", "/community/detail", QVariant::fromValue<qlonglong>(10), [] {},
       openDialogBy("newLotButton", [&] { test::typeText(lot); }), "builderField", QStringLiteral("Ac"),
       QStringLiteral("Acme"), QStringLiteral("Save"), [] {},
       [&] {
         // Kept, and the new lot's page shows.
         return count(QStringLiteral("JobSite"),
                      QStringLiteral("identifier = '%1' AND community_id = 10 AND account_id = 100").arg(lot)) == 1 &&
                currentPath() == QStringLiteral("/lots/detail");
       }},
      {"the crawler's community",
       "/crawlers",
       {},
       [this] {
         if (!locator().find<NavigationController>()) locator().emplace<NavigationController>();
         service.on("GET", QStringLiteral("/crawler/community/list"),
                    FakeResponse::json(R"([{"crawler_community_id":8,"builder_name":"Acme","community_name":"Oak Hl",
                        "market_choices":["Austin"],"status":0,)" +
                                       QByteArray(kStamp) + "}]"));
         service.on("POST", QStringLiteral("/crawler/community/alias"),
                    FakeResponse::json(R"({"success":false,"message":"Try later"})"));
       },
       [this] {
         // The finding under review, and its alias option chosen.
         auto* list = qobject_cast<QAbstractItemView*>(pageControl(QStringLiteral("Pending")));
         ASSERT_NE(list, nullptr);
         ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));
         test::clickOnItem(list, list->model()->index(0, 0));
         QWidget* alias = pageControl(QStringLiteral("aliasOptionCheck"));
         ASSERT_NE(alias, nullptr);
         test::clickOn(alias);
       },
       "existingCommunity",
       QStringLiteral("Oak"),
       QStringLiteral("Oak Hill"),
       QStringLiteral("Submit"),
       [] {},
       [this] {
         const auto sent = service.requestsTo(QStringLiteral("/crawler/community/alias"));
         return sent.size() == 1 && queryOf(sent.first(), "community_id") == QStringLiteral("10");
       }},
      {"new trigger's market, its status still to choose", "/job-site-trigger", QVariant::fromValue<qlonglong>(1),
       [this] {
         service.on("GET", QStringLiteral("/division/triggers/jobsite/names"),
                    FakeResponse::json(R"([{"job_site_task_name_id":50,"task_name":"Order Cabinets"},
                        {"job_site_task_name_id":51,"task_name":"Walk"}])"));
         service.on("GET", QStringLiteral("/division/triggers/jobsite"), FakeResponse::json("[]"));
       },
       openDialogBy("newTriggerButton",
                    [] {
                      // The task name, the target a market and the next stage, each by its
                      // arrow keys; the stage's status is left to choose.
                      ASSERT_TRUE(waitUntil([] {
                        auto* names = qobject_cast<QComboBox*>(QApplication::focusWidget());
                        return names && names->count() == 2;
                      })) << test::describeFocus();
                      for (const int downs : {2, 1, 1}) {
                        for (int i = 0; i < downs; ++i) test::pressKey(Qt::Key_Down);
                        test::pressKey(Qt::Key_Tab);
                      }
                    }),
       "triggerMarketField", QStringLiteral("Au"), QStringLiteral("Austin"), QStringLiteral("Status"), [] {},
       [inDialog] {
         // Enter on the status leaves the choice (and Save, still off, unpressed).
         SearchChooseField* market = inDialog("triggerMarketField");
         return market && market->choice() == QStringLiteral("Austin");
       }},
      {"task filters' market",
       "/order-tasks",
       {},
       [] {},
       openDialogBy("taskFilterButton",
                    [] {
                      // A market saved before is taken out first, with a click on its chip's ×.
                      auto* markets =
                          openDialogPanels().last()->findChild<TaskFilterSection*>(QStringLiteral("marketSection"));
                      ASSERT_NE(markets, nullptr);
                      ASSERT_TRUE(waitUntil([&] { return markets->isVisible(); }));
                      ASSERT_TRUE(waitUntil([&] {
                        auto chips = markets->findChildren<DeletableChip*>();
                        if (!chips.isEmpty() && chips.first()->isVisible())
                          test::clickOn(chips.first()->deleteButton());
                        return markets->chipLabels().isEmpty();
                      }));
                      openMarketSearch();
                    }),
       // Its search closes with the choice, and no input follows: on to Save.
       "marketFilterField",
       QStringLiteral("Au"),
       QStringLiteral("Austin"),
       QStringLiteral("Save"),
       [] {},
       [this] {
         return openDialogPanels().isEmpty() &&
                chipLabelsIn(host->currentPage(), "marketFilterChip") == QStringList{QStringLiteral("Austin")};
       },
       [] {
         auto* markets = openDialogPanels().last()->findChild<TaskFilterSection*>(QStringLiteral("marketSection"));
         return markets->chipLabels() == QStringList{QStringLiteral("Austin")};
       }},
  };
  for (const bool byMouse : {false, true}) {
    for (const HandOnCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (byMouse ? ", by mouse" : ", by keys"));
      service.clearRecords();
      lot = byMouse ? QStringLiteral("Lot13") : QStringLiteral("Lot12");
      c.arrange();
      if (c.argument.isValid()) {
        navigation->push(QString::fromUtf8(c.path), c.argument);
      } else {
        navigation->go(QString::fromUtf8(c.path));
      }
      c.reach();
      if (HasFatalFailure()) return;
      QWidget* scope = openDialogPanels().isEmpty() ? host->currentPage() : openDialogPanels().last();
      auto* field = scope->findChild<SearchChooseField*>(QString::fromUtf8(c.field));
      ASSERT_NE(field, nullptr) << c.field;
      std::unique_ptr<test::FocusRecorder> moves;
      ASSERT_TRUE(chooseIn(field, c.word, c.first, byMouse, c.chosenShows, &moves)) << test::describeFocus();
      EXPECT_TRUE(waitUntil([&] { return test::focusNamed(c.landsOn); })) << test::describeFocus();
      EXPECT_NE(QApplication::focusWidget(), field->chipDelete()) << test::describeFocus();
      // Straight there: a screen reader hears no control on the way.
      EXPECT_THAT(moves->detours(QApplication::focusWidget()), ::testing::IsEmpty());
      test::pressKey(Qt::Key_Return);
      c.afterEnter();
      if (HasFatalFailure()) return;
      EXPECT_TRUE(waitUntil(c.kept)) << test::describeFocus();
      for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
      ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
    }
  }
}

// A dialog that creates a record from its name alone: the page that opens
// it, its opener, the request its Enter sends and the service's answer, and
// what the page shows of the record once the dialog has closed.
struct NameDialogCase {
  const char* name;
  const char* path;
  const char* opener;
  const char* request;
  const char* nameKey;
  const char* answer;
  std::function<bool()> shown;
};

// The name typed into the focused field reaches the service with Enter; the
// dialog closes with the focus back on its opener, and the page shows the
// new record (the division page selects a new division).
TEST_F(TypeAheadDialogsTest, EveryNameDialogSendsTheTypedNameAndThePageShowsTheRecord) {
  const NameDialogCase cases[] = {
      {"new division", "/division", "newDivisionButton", "/division/new", "division_name",
       R"({"success":true,"message":"","division":{"division_id":70,"division_name":"Hill Country",)"
       R"("default_identifier_method":1,"lot_grid_config":{"columns":[]},"default_lot_pad_length":4,)"
       R"("status_overdue_days":14,"enable_email_note_self":false,"is_user_assigned":true,)"
       R"("created_at":"2024-01-01T00:00:00Z","created_by":1,"updated_at":"2024-01-01T00:00:00Z","updated_by":1}})",
       [] {
         const auto& selected = locator().get<DivisionDetailController>().selectedDivision.get();
         return selected && selected->divisionId == 70;
       }},
      {"new market", "/market", "newMarketButton", "/market/new", "market_name",
       R"({"success":true,"message":"","market":{"market_id":50,"market_name":"Hill Country",)"
       R"("is_user_assigned":true,"created_at":"2024-01-01T00:00:00Z","created_by":1,)"
       R"("updated_at":"2024-01-01T00:00:00Z","updated_by":1}})",
       [this] { return count(QStringLiteral("Market"), QStringLiteral("market_id = 50")) == 1; }},
  };
  for (const NameDialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    service.on("POST", QString::fromUtf8(c.request), FakeResponse::json(QByteArray(c.answer)));
    navigation->go(QString::fromUtf8(c.path));
    QWidget* opener = pageControl(QString::fromUtf8(c.opener));
    ASSERT_NE(opener, nullptr) << c.opener;
    test::clickOn(opener);
    ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
    QWidget* panel = openDialogPanels().last();
    ASSERT_TRUE(test::waitForFocusInside(panel)) << test::describeFocus();
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("nameField")) << test::describeFocus();
    test::typeText(QStringLiteral("Hill Country"));
    const QPointer<QWidget> openerLeft(opener);
    test::pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); })) << test::describeFocus();
    const auto sent = service.requestsTo(QString::fromUtf8(c.request));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().queryValue(QString::fromUtf8(c.nameKey)), QStringLiteral("Hill Country"));
    EXPECT_TRUE(waitUntil(c.shown));
    EXPECT_TRUE(waitUntil([&] { return openerLeft && QApplication::focusWidget() == openerLeft; }))
        << test::describeFocus();
  }
}

// A removal question of the organisation pages: how to reach it, the
// control that opens it, the request its confirm sends, and the stored row
// it takes away.
struct RemovalCase {
  const char* name;
  const char* path;
  QVariant argument;
  std::function<void()> arrange;
  QString opener;
  QString request;
  QByteArray answer;
  const char* key;
  QString id;
  QString table;
  QString where;
};

// Each removal from the keyboard alone: its button reached by Tab and
// pressed with Space, the dialog opened on its confirm button (a question
// that first reads what depends on it gets there once it may be answered),
// Tab going round Cancel and confirm, Escape closing it with the focus back
// on its button and nothing sent, then Return answering it.
TEST_F(TypeAheadDialogsTest, EveryRemovalDialogWorksFromTheKeyboardAlone) {
  const auto selectTeam = [this] {
    auto& teams = locator().get<TeamsController>();
    waitUntil([&] { return !run(db->getTeamListData(4).get()).empty(); });
    teams.selectTeam(*run(db->getTeamListData(4).getSingleOrNull()));
  };
  const std::vector<RemovalCase> cases = {
      {"remove a builder from a community", "/community/detail", QVariant::fromValue<qlonglong>(10), [] {},
       QStringLiteral("Remove builder Acme"), QStringLiteral("/community/account/delete"), "{}", "community_account_id",
       QStringLiteral("1"), QStringLiteral("CommunityAccount"), QStringLiteral("community_account_id = 1")},
      {"delete an alias of a community", "/community/detail", QVariant::fromValue<qlonglong>(10),
       [this] { addAlias(5, 10, QStringLiteral("Oaks")); }, QStringLiteral("Delete alias Oaks"),
       QStringLiteral("/community/alias/delete"), "{}", "community_alias_id", QStringLiteral("5"),
       QStringLiteral("CommunityAlias"), QStringLiteral("community_alias_id = 5")},
      {"remove a user assigned to a community", "/community/detail", QVariant::fromValue<qlonglong>(10),
       [this] { assign(3, 10, 201, AssignmentType::user, AssignmentRole::field); },
       QStringLiteral("Remove user Grace Kim"), QStringLiteral("/community/assignment/delete"), "{}",
       "community_assignment_id", QStringLiteral("3"), QStringLiteral("CommunityAssignment"),
       QStringLiteral("community_assignment_id = 3")},
      {"remove a team assigned to a community", "/community/detail", QVariant::fromValue<qlonglong>(10),
       [this] { assign(4, 10, 4, AssignmentType::team, AssignmentRole::none); }, QStringLiteral("Remove team Framing"),
       QStringLiteral("/community/assignment/delete"), "{}", "community_assignment_id", QStringLiteral("4"),
       QStringLiteral("CommunityAssignment"), QStringLiteral("community_assignment_id = 4")},
      {"remove a member from a team",
       "/teams",
       {},
       selectTeam,
       QStringLiteral("Remove user Grace Kim"),
       QStringLiteral("/team/user/delete"),
       "{}",
       "team_user_id",
       QStringLiteral("601"),
       QStringLiteral("TeamUser"),
       QStringLiteral("team_user_id = 601")},
      {"delete a team, once what depends on it is read",
       "/teams",
       {},
       [this, selectTeam] {
         service.on("GET", QStringLiteral("/team/stats"),
                    FakeResponse::json(R"({"team_id":4,"user_count":0,"community_assignment_count":0})"));
         selectTeam();
       },
       QStringLiteral("Delete Team"),
       QStringLiteral("/team/delete"),
       "{}",
       "team_id",
       QStringLiteral("4"),
       QStringLiteral("Team"),
       QStringLiteral("team_id = 4")},
      {"remove a division from a builder", "/accounts/detail", QVariant::fromValue<qlonglong>(100), [] {},
       QStringLiteral("Remove division Division 1"), QStringLiteral("/account/division/delete"), R"({"success":true})",
       "division_account_config_id", QStringLiteral("1"), QStringLiteral("DivisionAccountConfig"),
       QStringLiteral("division_account_config_id = 1")},
      {"remove a market from a division",
       "/division",
       {},
       [this] {
         auto& divisions = locator().get<DivisionDetailController>();
         divisions.selectDivision(run(db->division().select(QStringLiteral("division_id = 1"), {}).getSingle()));
       },
       QStringLiteral("Remove market Austin"),
       QStringLiteral("/division/market/delete"),
       R"({"success":true})",
       "division_market_id",
       QStringLiteral("1"),
       QStringLiteral("DivisionMarket"),
       QStringLiteral("division_market_id = 1")},
      {"delete a community", "/community/detail", QVariant::fromValue<qlonglong>(10), [] {},
       QStringLiteral("Delete Community"), QStringLiteral("/community/delete"), "{}", "community_id",
       QStringLiteral("10"), QStringLiteral("Community"), QStringLiteral("community_id = 10")},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.name);
    service.clearRecords();
    service.on("POST", c.request, FakeResponse::json(c.answer));
    if (c.argument.isValid()) {
      navigation->push(QString::fromUtf8(c.path), c.argument);
    } else {
      navigation->go(QString::fromUtf8(c.path));
    }
    c.arrange();
    ASSERT_TRUE(waitUntil([&] {
      auto* page = host->currentPage();
      if (!page) return false;
      const auto buttons = page->findChildren<QAbstractButton*>();
      return std::any_of(buttons.begin(), buttons.end(),
                         [&](QAbstractButton* b) { return b->accessibleName() == c.opener && b->isVisible(); });
    }));
    QCoreApplication::processEvents();
    const QPointer<QWidget> opener = test::tabToNamed(c.opener, kMostTabsOnPage);
    ASSERT_NE(opener, nullptr) << test::describeFocus();
    const auto openByKeys = [&]() -> QWidget* {
      test::pressKey(Qt::Key_Space);
      if (!waitUntil([] { return !openDialogPanels().isEmpty(); })) return nullptr;
      QWidget* panel = openDialogPanels().last();
      return test::waitForFocusInside(panel) ? panel : nullptr;
    };
    QWidget* panel = openByKeys();
    ASSERT_NE(panel, nullptr) << test::describeFocus();
    QWidget* cancel = cancelButtonOf(panel);
    QWidget* confirm = confirmButtonOf(panel);
    EXPECT_TRUE(test::waitForFocus(confirm)) << "Enter answers the question; " << test::describeFocus();
    EXPECT_THAT(test::controlsWithoutAccessibleName(panel), ::testing::IsEmpty());
    for (QWidget* expected : {cancel, confirm, cancel, confirm}) {
      test::pressKey(Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), expected) << test::describeFocus();
    }
    test::pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
    EXPECT_TRUE(test::waitForFocus(opener)) << test::describeFocus();
    EXPECT_TRUE(service.requestsTo(c.request).isEmpty());

    EXPECT_EQ(count(c.table, c.where), 1);

    panel = openByKeys();
    ASSERT_NE(panel, nullptr) << test::describeFocus();
    ASSERT_TRUE(test::waitForFocus(confirmButtonOf(panel))) << test::describeFocus();
    test::pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return service.requestsTo(c.request).size() == 1; })) << test::describeFocus();
    EXPECT_EQ(queryOf(service.requestsTo(c.request).first(), c.key), c.id);
    ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); })) << test::describeFocus();
    EXPECT_TRUE(waitUntil([&] { return count(c.table, c.where) == 0; })) << c.table.toStdString();
  }
}

// A user who knows the directory types the name, Down and Enter without
// waiting for the list, as happens whenever the directory answers slowly;
// the keys choose as they would on the shown list, and Enter then saves.
TEST_F(TypeAheadDialogsTest, KeysTypedAheadOfTheDirectoryAnswerChooseTheUser) {
  bool keysTyped = false;
  answerAddUser(directoryAnswer().when([&keysTyped] { return keysTyped; }));
  navigation->go(QStringLiteral("/users"));
  QWidget* opener = pageControl(QStringLiteral("addUserButton"));
  ASSERT_NE(opener, nullptr);
  test::clickOn(opener);
  ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
  auto* field = openDialogPanels().last()->findChild<SearchChooseField*>(QStringLiteral("directoryUserField"));
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(test::waitForFocus(field->lineEdit())) << test::describeFocus();

  test::typeText(QStringLiteral("Maya"));
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  keysTyped = true;
  ASSERT_TRUE(waitUntil([&] { return field->choice() == QStringLiteral("mreed"); })) << test::describeFocus();
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return service.requestsTo(QStringLiteral("/user/new/ad")).size() == 1; }));
  EXPECT_EQ(queryOf(service.requestsTo(QStringLiteral("/user/new/ad")).first(), "username"), QStringLiteral("mreed"));
  EXPECT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
}

// A save that moves on to the new record's page leaves the keyboard on that
// page, on its first input or, lacking one, its first control that deletes
// nothing; never nowhere, never in the rail, never on the page's Delete. It
// moves there once, straight from the dialog, while the page still loads:
// a screen reader hears no control on the way (the dialog's opener, the
// frame's search), at each of the window's sizes.
TEST_F(TypeAheadDialogsTest, ASaveThatOpensTheNewRecordsPageLeavesTheKeyboardThere) {
  struct Landing {
    const char* name;
    const char* path;
    const char* opener;
    QString typed;
    const char* request;
    QByteArray answer;
    const char* field;
    QString word;
    QString first;
    std::function<void(QWidget*)> alsoChoose;
    const char* landsOn;
  };
  const Landing cases[] = {
      {"new community", "/community", "newCommunityButton", QStringLiteral("Pine Ridge"), "/community/new",
       stamped(R"({"success":true,"community":{"community_id":77,"market_id":1,"community_name":"Pine Ridge",
           "community_city":"Austin","product_types":[],)"),
       "marketField", QStringLiteral("Au"), QStringLiteral("Austin"),
       alsoChoose("builderField", QStringLiteral("Br"), QStringLiteral("Brick")), "/community/detail"},
      {"new builder", "/accounts", "newBuilderButton", QStringLiteral("Pine Homes"), "/account/new",
       stamped(R"({"success":true,"account":{"account_id":300,"market_id":1,"account_name":"Pine Homes",
           "note_email_recipients":[],)",
               R"(},"division_account_config":{"division_account_config_id":301,"division_id":1,"account_id":300,
           "division_account_name":"Pine Homes",)") +
           kStamp + "}}",
       "marketField", QStringLiteral("Au"), QStringLiteral("Austin"),
       alsoChoose("divisionField", QStringLiteral("Div"), QStringLiteral("Division 1")), "/accounts/detail"},
  };
  std::vector<std::pair<const Landing*, QSize>> runs;
  for (const Landing& saved : cases) {
    for (const QSize size : {QSize(900, 700), QSize(1440, 900)}) runs.emplace_back(&saved, size);
  }
  for (const auto& entry : runs) {
    const Landing& c = *entry.first;
    const QSize size = entry.second;
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
    host->resize(size);
    ASSERT_TRUE(waitUntil([&] { return host->size() == size; }));
    service.on("POST", QString::fromUtf8(c.request), FakeResponse::json(c.answer));
    navigation->go(QString::fromUtf8(c.path));
    QWidget* opener = pageControl(QString::fromUtf8(c.opener));
    ASSERT_NE(opener, nullptr);
    test::clickOn(opener);
    ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
    QWidget* panel = openDialogPanels().last();
    ASSERT_TRUE(test::waitForFocusInside(panel)) << test::describeFocus();
    test::typeText(c.typed);
    auto* field = panel->findChild<SearchChooseField*>(QString::fromUtf8(c.field));
    ASSERT_TRUE(tabTo(field)) << test::describeFocus();
    chooseByKeys(field, c.word, c.first);
    c.alsoChoose(panel);
    if (HasFatalFailure()) return;
    test::FocusRecorder moves;
    test::pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return currentPath() == QString::fromUtf8(c.landsOn); })) << test::describeFocus();
    ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
    QWidget* page = host->currentPage();
    // The page's own first control once it is built, not the frame's search or Back.
    const auto expected = [page] {
      QWidget* first = firstInput(page);
      return first ? first : firstSafeControl(page);
    };
    EXPECT_TRUE(waitUntil([&] {
      QWidget* focus = QApplication::focusWidget();
      return focus && focus == expected();
    })) << test::describeFocus();
    EXPECT_FALSE(test::focusedName().startsWith(QStringLiteral("Delete"))) << test::describeFocus();
    QWidget* landing = QApplication::focusWidget();
    EXPECT_THAT(moves.detours(landing), ::testing::IsEmpty());
    EXPECT_THAT(moves.faults(page), ::testing::IsEmpty());
    EXPECT_TRUE(std::none_of(moves.stops().begin(), moves.stops().end(), [](const test::FocusRecorder::Stop& stop) {
      return stop.name == QStringLiteral("Search");
    }));
  }
}

// The lists of builders and communities open with the keys on their grid:
// on the way, while its rows load, a screen reader hears each place the
// keys rest by a name, never an unnamed filler.
TEST_F(TypeAheadDialogsTest, OpeningAListPageNamesEveryPlaceTheKeysRest) {
  for (const char* path : {"/accounts", "/community"}) {
    SCOPED_TRACE(path);
    test::FocusRecorder focus;
    navigation->go(QString::fromUtf8(path));
    ASSERT_TRUE(waitUntil([] { return qobject_cast<QTableView*>(QApplication::focusWidget()) != nullptr; }))
        << test::describeFocus();
    test::passAQuietSpell();
    const QStringList unnamed = focus.faults().filter(QStringLiteral("unnamed"));
    EXPECT_THAT(unnamed, ::testing::IsEmpty());
  }
}

}  // namespace
}  // namespace veltrix
