// The users page over the stand-in service and a real database: which
// users are listed, the pending changes and the one update that carries them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "admin_fixture.h"
#include "model/serializers.h"
#include "modules/users/users_controller.h"

namespace veltrix {
namespace {

using test::FakeResponse;
using test::waitUntil;
using OrderedJson = nlohmann::ordered_json;

// Each test drives a UsersController directly, without widgets. SetUp stores the users and the
// signed-in roles, select() loads one user's configuration, toggles and text changes build up
// pending edits, and saveUser() posts them. configAnswer builds the JSON that /user/config
// returns, in which a market or division counts as assigned when it carries a user_market_id or
// user_division_id. An answer must be registered with the service before the call that requests
// it; the tests then read the controller's state or the body of the last recorded update.
QByteArray configAnswer(std::int64_t userId, const QString& email, const QList<int>& roles,
                        const QList<std::pair<int, bool>>& markets, bool removable = true) {
  // Starting from array() makes an empty market list dump as []; a default-constructed value would
  // dump as null.
  OrderedJson marketList = OrderedJson::array();
  for (const auto& [id, held] : markets) {
    OrderedJson market = {{"market_id", id},
                          {"market_name", "Market " + std::to_string(id)},
                          {"created_at", "2024-01-01T00:00:00Z"},
                          {"created_by", 1},
                          {"updated_at", "2024-01-01T00:00:00Z"},
                          {"updated_by", 1},
                          {"querying_user_removable", removable}};
    // The key's presence marks the assignment: {2, false} gives a market without it, {2, true}
    // gives 200. Because 200 differs from the market id 2, an update that sent the wrong one of
    // the two would fail the comparison.
    if (held) market["user_market_id"] = id * 100;
    marketList.push_back(market);
  }
  OrderedJson divisions = OrderedJson::array();
  // The divisions are the same in every answer: 1 is held with assignment id 10, 2 is not held, so
  // a test can switch 2 on without describing divisions itself.
  for (const auto& [id, held] : std::vector<std::pair<int, bool>>{{1, true}, {2, false}}) {
    OrderedJson division = {{"division_id", id},
                            {"division_name", "Division " + std::to_string(id)},
                            {"default_identifier_method", 1},
                            {"lot_grid_config", {{"columns", OrderedJson::array()}}},
                            {"default_lot_pad_length", 0},
                            {"status_overdue_days", 14},
                            {"enable_email_note_self", false},
                            {"created_at", "2024-01-01T00:00:00Z"},
                            {"created_by", 1},
                            {"updated_at", "2024-01-01T00:00:00Z"},
                            {"updated_by", 1},
                            {"querying_user_removable", true}};
    if (held) division["user_division_id"] = id * 10;
    divisions.push_back(division);
  }
  OrderedJson roleList = OrderedJson::array();
  for (int role : roles) roleList.push_back(role);
  const OrderedJson config = {{"user",
                               {{"user_id", userId},
                                {"user_type", 1},
                                {"username", "u"},
                                {"email", email.toStdString()},
                                {"first_name", "Grace"},
                                {"last_name", "Kim"},
                                {"is_enabled", true}}},
                              {"divisions", divisions},
                              {"markets", marketList},
                              {"roles", roleList}};
  return QByteArray::fromStdString(config.dump());
}

class UsersPageTest : public test::AdminPageTest {
 protected:
  void SetUp() override {
    AdminPageTest::SetUp();
    startClient();
    // Tests that need another role replace this set later, and the controller made below then
    // answers by the new roles.
    auth->roles.set({UserRole::globalAdmin});
    addUser(1, QStringLiteral("Dana"), QStringLiteral("Morgan"));
    addUser(100, QStringLiteral("Edge"), QStringLiteral("Case"));
    addUser(201, QStringLiteral("Grace"), QStringLiteral("Kim"));
    // The small first letter makes the sort order visible: ignoring case, alice would come before
    // Bob.
    addUser(202, QStringLiteral("alice"), QStringLiteral("Zed"));
    // The list test never expects this user, who has the system type, nor users 1 and 100, who are
    // stored without naming a type.
    addUser(203, QStringLiteral("System"), QStringLiteral("Account"), UserType::system);
    addUser(204, QStringLiteral("Bob"), QStringLiteral("Young"));
    controller = std::make_shared<UsersController>();
  }
  // No query and a query without rows both give an empty list here, so a test that must tell them
  // apart asks getUsers() itself.
  std::vector<QString> listed() {
    std::vector<QString> names;
    const auto query = controller->getUsers();
    if (!query) return names;
    for (const auto& row : run(query->get())) names.push_back(row.fullName);
    return names;
  }
  // Only the id is filled in; a test that relies on another field of the row has to set it.
  db::UserData row(std::int64_t id) {
    db::UserData data;
    data.userId = id;
    return data;
  }
  // The answer goes in first because selectUser requests it while it runs. It is registered with
  // once, so a later selection in the same test can get a different answer.
  void select(std::int64_t id, const QByteArray& answer) {
    service.once("GET", QStringLiteral("/user/config"), FakeResponse::json(answer));
    run(controller->selectUser(row(id)));
  }
  // Call this only after an update was sent. After two saves it reads the second body.
  OrderedJson lastUpdate() const {
    return OrderedJson::parse(service.requestsTo(QStringLiteral("/user/update")).last().body.toStdString());
  }

  std::shared_ptr<UsersController> controller;
};

TEST_F(UsersPageTest, ListFollowsRolesAndFilter) {
  // By full name as SQLite compares texts: capitals first.
  EXPECT_EQ(listed(), (std::vector<QString>{QStringLiteral("Bob Young"), QStringLiteral("Grace Kim"),
                                            QStringLiteral("alice Zed")}));
  controller->updateUserFilter(QStringLiteral("KIM"));
  EXPECT_EQ(listed(), (std::vector<QString>{QStringLiteral("Grace Kim")}));
  // No full name contains this text, so the match on user 204 shows that the filter looks beyond
  // the name.
  controller->updateUserFilter(QStringLiteral("user204@"));
  EXPECT_EQ(listed(), (std::vector<QString>{QStringLiteral("Bob Young")}));
  controller->updateUserFilter(QString());
  auth->roles.set({UserRole::field});
  EXPECT_FALSE(controller->getUsers().has_value());
  EXPECT_TRUE(RoleDescription::getAllowed().empty());
  auth->roles.set({UserRole::divisionAdmin});
  EXPECT_TRUE(controller->getUsers().has_value());
  // This stops the test on a wrong size, since front() on an empty list is undefined.
  ASSERT_EQ(RoleDescription::getAllowed().size(), 3u);
  EXPECT_EQ(RoleDescription::getAllowed().front().title, QStringLiteral("Division Admin"));
}

// Pending means different from the loaded configuration, not touched: division 2 starts
// unassigned, so on and off again cancel out, as does typing the loaded e-mail back.
TEST_F(UsersPageTest, CheckingAndUncheckingAgainLeavesNothingPending) {
  select(201, configAnswer(201, QStringLiteral("g@example.com"), {3}, {{1, true}, {2, false}}));
  ASSERT_TRUE(controller->selectedConfig.get().has_value());
  EXPECT_FALSE(controller->canSave.get());
  controller->toggleDivision(2, true);
  EXPECT_TRUE(controller->divisionsChanged.get());
  EXPECT_TRUE(controller->canSave.get());
  EXPECT_TRUE(controller->isDivisionEffective(2));
  controller->toggleDivision(2, false);
  EXPECT_FALSE(controller->divisionsChanged.get());
  EXPECT_FALSE(controller->canSave.get());
  controller->onEmailChanged(QStringLiteral("new@example.com"));
  EXPECT_TRUE(controller->canSave.get());
  controller->onEmailChanged(QStringLiteral("g@example.com"));
  EXPECT_FALSE(controller->emailChanged.get());
  EXPECT_FALSE(controller->canSave.get());
}

TEST_F(UsersPageTest, SaveSendsOnlyWhatChangedInOrderAndShowsTheAnswer) {
  select(201, configAnswer(201, QStringLiteral("g@example.com"), {3}, {{1, true}, {2, true}, {3, false}}));
  // Market 2 goes off before market 1, so the expected {2, 1} is the order of toggling; sorting by
  // id would give {1, 2}.
  controller->toggleMarket(2, false);
  controller->toggleMarket(3, true);
  controller->toggleMarket(1, false);
  controller->onRoleToggled(UserRole::office, true);
  // The raw string stops after "user_config": so that the configuration can be joined in, and the
  // last "}" closes the outer object.
  service.on("POST", QStringLiteral("/user/update"),
             FakeResponse::json(QByteArray(R"({"success":true,"user_config":)") +
                                configAnswer(201, QStringLiteral("g@example.com"), {3, 4}, {{3, true}}) + "}"));
  run(controller->saveUser());
  const OrderedJson sent = lastUpdate();
  EXPECT_EQ(sent["user_id"], 201);
  EXPECT_EQ(sent["remove_market_ids"], OrderedJson({2, 1}));
  EXPECT_EQ(sent["add_market_ids"], OrderedJson({3}));
  EXPECT_EQ(sent["add_roles"], OrderedJson({4}));
  // Lists without changes are still sent, as empty arrays, while the e-mail and the enabled state
  // have has_ flags that tell whether they changed.
  EXPECT_EQ(sent["remove_roles"], OrderedJson::array());
  EXPECT_EQ(sent["add_division_ids"], OrderedJson::array());
  EXPECT_EQ(sent["has_email"], false);
  EXPECT_EQ(sent["has_is_enabled"], false);
  EXPECT_FALSE(controller->canSave.get());
  EXPECT_FALSE(controller->isSaving.get());
  // The answer's configuration is the new starting point: only market 3 is held in it, so later
  // changes are measured against that.
  EXPECT_EQ(controller->getOriginalAssignedMarketIds(), (std::vector<std::int64_t>{3}));

  controller->onEmailChanged(QStringLiteral("grace@example.com"));
  service.on("POST", QStringLiteral("/user/update"), FakeResponse::json(R"({"success":false,"message":"no"})"));
  run(controller->saveUser());
  const OrderedJson emailOnly = lastUpdate();
  EXPECT_EQ(emailOnly["email"], "grace@example.com");
  EXPECT_EQ(emailOnly["has_email"], true);
  // The first save's market changes are not sent again.
  EXPECT_EQ(emailOnly["remove_market_ids"], OrderedJson::array());
  // Refused: the change stays pending.
  EXPECT_TRUE(controller->canSave.get());
  EXPECT_TRUE(controller->emailChanged.get());
}

TEST_F(UsersPageTest, GlobalAdminRoleDominatesTheOthers) {
  select(201, configAnswer(201, QStringLiteral("g@example.com"), {3}, {}));
  controller->onRoleToggled(UserRole::globalAdmin, true);
  auto effective = controller->effectiveRoles();
  EXPECT_NE(std::find(effective.begin(), effective.end(), UserRole::globalAdmin), effective.end());
  controller->onRoleToggled(UserRole::globalAdmin, false);
  effective = controller->effectiveRoles();
  // Switching global admin off brings back exactly the stored role 3, field, with nothing left
  // pending.
  EXPECT_EQ(effective, (std::vector<UserRole>{UserRole::field}));
  EXPECT_FALSE(controller->rolesChanged.get());
}

TEST_F(UsersPageTest, FailedReadRestoresTheSelectionAndKeepsPendingChanges) {
  select(201, configAnswer(201, QStringLiteral("g@example.com"), {3}, {{1, true}}));
  controller->toggleMarket(1, false);
  // The read for user 204 fails after the selection has been asked to move, so the controller has
  // to go back to 201.
  service.once("GET", QStringLiteral("/user/config"), FakeResponse::json("{}", 500));
  run(controller->selectUser(row(204)));
  EXPECT_EQ(controller->selectedUserId.get(), 201);
  EXPECT_FALSE(controller->isLoading.get());
  ASSERT_TRUE(controller->selectedConfig.get().has_value());
  // Id and configuration are checked separately: both must name user 201 for the kept market
  // change to belong to the user shown.
  EXPECT_EQ(controller->selectedConfig.get()->user().userId(), 201);
  EXPECT_TRUE(controller->marketsChanged.get());

  // Another user drops the pending changes without a question.
  select(204, configAnswer(204, QStringLiteral("b@example.com"), {3}, {}));
  EXPECT_EQ(controller->selectedUserId.get(), 204);
  EXPECT_FALSE(controller->canSave.get());
}

TEST_F(UsersPageTest, DivisionAdminCannotEditAGlobalAdmin) {
  auth->roles.set({UserRole::divisionAdmin});
  // Role 1 makes this configuration a global admin's. The check takes the configuration as an
  // argument, so user 206 need not be stored or selected.
  const auto global = standardSerializers().fromJson<UserConfig>(
      OrderedJson::parse(configAnswer(206, QStringLiteral("l@example.com"), {1}, {}).toStdString()));
  EXPECT_FALSE(UsersController::isUserEditable(global));
  // Without a configuration the check answers editable, even for a division admin.
  EXPECT_TRUE(UsersController::isUserEditable(std::nullopt));
  auth->roles.set({UserRole::globalAdmin});
  EXPECT_TRUE(UsersController::isUserEditable(global));
}

}  // namespace
}  // namespace veltrix
