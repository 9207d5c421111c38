// The builder, division and market pages with their dialogs, on a real
// database file and the stand-in service on loopback; and the e-mail
// recipient field's parsing.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "community_fixture.h"
#include "controllers/auth_service.h"
#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "model/serializers.h"
#include "model/user.h"
#include "modules/builder/account_detail_controller.h"
#include "modules/builder/account_detail_view.h"
#include "modules/builder/account_division_dialogs.h"
#include "modules/builder/accounts_controller.h"
#include "modules/builder/accounts_view.h"
#include "modules/builder/new_account_dialog.h"
#include "modules/common/column_config_editor.h"
#include "modules/common/email_text_field.h"
#include "modules/common/name_dialog.h"
#include "modules/division/division_detail_controller.h"
#include "modules/division/division_market_section.h"
#include "modules/division/division_view.h"
#include "modules/market/market_controller.h"
#include "modules/market/market_view.h"
#include "support/accessibility_check.h"
#include "support/focus_recorder.h"
#include "support/layout_check.h"
#include "support/user_input.h"
#include "widgets/content_frame.h"
#include "widgets/data_grid.h"
#include "widgets/dialog_flow.h"
#include "widgets/keyboard.h"
#include "widgets/search_choose_field.h"
#include "widgets/small_controls.h"
#include "widgets/veltrix_dialog.h"
#include "widgets/watched_list_card.h"

namespace veltrix::test {
namespace {

using Json = nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const QString kLead = QString(kTypingLead);

// --- the recipient field's parsing

struct TypingCase {
  // Printed when a row fails, since the rows share one loop and the line number alone would not
  // tell them apart.
  const char* name;
  // An entry is the whole text of the typing area after an edit, not the keys pressed since the
  // one before, so a second entry begins with the lead again.
  QStringList typed;  // successive values of the typing area
  // Compared as a whole list, so both the order of the addresses and an unwanted duplicate make a
  // row fail.
  QStringList chips;
  QString rest;  // the typing area afterwards
};

TEST(EmailRecipientField, TypedTextBecomesChipsAtSeparators) {
  const TypingCase cases[] = {
      {"address and comma", {kLead + "a@b.com,"}, {"a@b.com"}, kLead},
      {"address and semicolon", {kLead + "a@b.com;"}, {"a@b.com"}, kLead},
      {"invalid word and space stays", {kLead + "word "}, {}, kLead + "word"},
      {"invalid word kept beside a valid address", {kLead + "word a@b.com;"}, {"a@b.com"}, kLead + "word"},
      {"pasted list keeps every address",
       {kLead + "a@b.com, c@d.com, e@f.org"},
       {"a@b.com", "c@d.com", "e@f.org"},
       kLead},
      {"a repeated address is one chip", {kLead + "a@b.com,", kLead + "a@b.com,"}, {"a@b.com"}, kLead},
      {"no separator, nothing happens", {kLead + "a@b.com"}, {}, kLead + "a@b.com"},
      {"the no-break space is no separator", {kLead + "a@b.com" + kLead}, {}, kLead + "a@b.com" + kLead},
      {"two invalid pieces wait for the next separator", {kLead + "x y,"}, {}, kLead + "x" + kLead + "y"},
  };
  // The controller is made anew for each row, so chips and rejected words cannot carry over from
  // the row before. The row with a repeated address needs both its values to go to one controller,
  // hence the inner loop.
  for (const auto& c : cases) {
    EmailTextEditingController controller;
    controller.setValidator(&validateEmailAddress);
    // The second argument is the cursor, put behind the last character, where it stands after
    // typing or pasting.
    for (const QString& value : c.typed) controller.setValue(value, static_cast<int>(value.size()));
    EXPECT_EQ(controller.emails(), c.chips) << c.name;
    EXPECT_EQ(controller.text(), c.rest) << c.name;
  }
}

// Empty or holding addresses, the field in a column is never shorter than
// its typing area, which stays inside it.
TEST(EmailRecipientField, KeepsTheTypingAreasHeight) {
  // Both cases get a window and controller of their own, so the layout with a chip cannot profit
  // from the earlier one. The list's size is printed on failure: 0 is the empty field, 1 the one
  // holding a chip.
  for (const QStringList& addresses : {QStringList{}, QStringList{"a@b.com"}}) {
    EmailTextEditingController controller;
    controller.setValidator(&validateEmailAddress);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new EmailTextField(controller, &validateEmailAddress, true);
    column->addWidget(field);
    // The stretch takes up the spare height of the 300 pixel window. Without it the column could
    // pull the field taller than it asks to be, and the height check would pass for the wrong
    // reason.
    column->addStretch(1);
    for (const QString& address : addresses) {
      // The closing comma is what turns the address into a chip. It is typed after the field was
      // built, so the field has to follow a change of its controller and not just read it at the
      // start.
      const QString typed = kLead + address + u',';
      controller.setValue(typed, int(typed.size()));
    }
    window.resize(400, 300);
    window.show();
    // Heights and positions mean nothing until the layout has run, so the geometry is read only
    // after this.
    ASSERT_TRUE(test::settleLayouts());
    // The typing area is a child of the field, so its geometry is in the field's own coordinates
    // and can be compared with the field's rect directly.
    QLineEdit* typing = field->typingArea();
    EXPECT_GE(field->height(), typing->sizeHint().height()) << addresses.size();
    EXPECT_TRUE(field->rect().contains(typing->geometry())) << addresses.size();
  }
}

TEST(EmailRecipientField, BackspaceEnterAndBatchAdds) {
  EmailTextEditingController controller;
  controller.setValidator(&validateEmailAddress);
  int notified = 0;
  // Counts the notices of the address list, which is the only way to tell a refused address that
  // is still announced from one that passes silently.
  const Subscription watch = controller.addresses().addListener([&notified] { ++notified; });
  // Enter after a complete address adds it.
  controller.setValue(kLead + "a@b.com", 8);
  // No separator was typed here: the table above shows that this text alone yields no chip, so the
  // chip comes from the submit.
  controller.submit();
  EXPECT_EQ(controller.emails(), QStringList{"a@b.com"});
  // An address already there is not added again, but listeners still hear of it.
  const int before = notified;
  EXPECT_FALSE(controller.addresses().add(QStringLiteral("a@b.com")));
  EXPECT_EQ(notified, before + 1);
  // Backspace over the lead pulls the last chip back for editing.
  controller.setValue(QString(), 0);
  EXPECT_THAT(controller.emails(), IsEmpty());
  EXPECT_EQ(controller.text(), QStringLiteral("a@b.com"));
  // The address returns without the lead, so 7 is the place behind its last letter; with the lead
  // in front it would be 8.
  EXPECT_EQ(controller.cursor(), 7);
  // With no chips left, it just restores the lead.
  controller.setValue(QString(), 0);
  EXPECT_EQ(controller.text(), kLead);
  // Blank items are skipped, items are kept as given.
  controller.addAllEmails({QStringLiteral("x@y.com"), QString(), QStringLiteral("  "), QStringLiteral(" z@y.com")});
  EXPECT_EQ(controller.emails(), (QStringList{"x@y.com", " z@y.com"}));
}

// The rows fix what the pattern accepts today, including addresses a stricter check would refuse.
// Tightening the pattern changes which typed words become chips, so such a change should show up
// here first.
TEST(EmailRecipientField, AddressPatternTable) {
  const std::pair<const char*, bool> cases[] = {
      {"a@b.com", true},    {"first.last+tag@example.org", true},
      {"a@b.c0m", true},   // not anchored at the end
      {"A,B@x.io", true},  // the class's "+-/" range takes in the comma
      {"a@b", false},       {"@b.com", false},
      {"a@b_c.com", false}, {"a b@c.com", false},
      {"ä@b.com", false},
  };
  for (const auto& [text, valid] : cases) {
    // The validator answers an error text, or no value for a valid address, hence the negation.
    // Decoding as UTF-8 matters for the row with the umlaut, which would otherwise reach the
    // validator as other characters.
    EXPECT_EQ(!validateEmailAddress(QString::fromUtf8(text)).has_value(), valid) << text;
  }
  EXPECT_EQ(validateEmailAddress(QStringLiteral("nope")), QStringLiteral("Enter a valid email address"));
}

// --- pages

class OrgPagesTest : public CommunityPageTest {
 protected:
  // The base has to be set up before the organisation is added to it. The tests rely on what is
  // then there: builder 100, Acme, and builder 101 in Austin, market 1, which is assigned to the
  // user, and Dallas, market 2, which is not.
  void SetUp() override {
    CommunityPageTest::SetUp();
    addOrganisation();
  }
  void TearDown() override {
    // The controller registered by builderPage is taken out before the base tears down what it
    // works on. This runs after each test, also after those that registered none.
    locator().remove<AccountDetailController>(QStringLiteral("100"));
    CommunityPageTest::TearDown();
  }
  // Replaces the whole set instead of adding to it, so a loop can go from one role to the next
  // without the earlier one lingering.
  void setRoles(std::set<UserRole> roles) { auth->roles.set(std::move(roles)); }
  // Swaps the signed-in user for an external one. It may be called in the middle of a test: the
  // new-builder test does so with its dialog controller already built, and expects the next save
  // to heed it.
  void makeExternal() {
    auth->user.set(UserBuilder()
                       .userId(7)
                       .userType(UserType::external)
                       .username(QStringLiteral("ext"))
                       .email(QStringLiteral("ext@example.com"))
                       .firstName(QStringLiteral("E"))
                       .lastName(QStringLiteral("X"))
                       .isEnabled(true)
                       .build());
  }
  // Links a division to a market directly in the local database, without a request to the service.
  // The caller picks the row's id because the removal test has to name that same id to the dialog.
  // The time stamps and user ids are fixed, as no test reads them.
  void relate(std::int64_t id, std::int64_t division, std::int64_t market) {
    db::DivisionMarketCompanion m;
    m.divisionMarketId = id;
    m.divisionId = division;
    m.marketId = market;
    m.createdAt = Timestamp::fromUnixSeconds(0, true);
    m.createdBy = 1;
    m.updatedAt = m.createdAt;
    m.updatedBy = 1;
    run(db->divisionMarket().insert(m));
  }
  // Adds a national builder to the local database; an account refers to it by this id, and the
  // dialogs find it by its name.
  void addMaster(std::int64_t id, const QString& name) {
    db::AccountMasterCompanion m;
    m.accountMasterId = id;
    m.accountMasterName = name;
    m.createdAt = Timestamp::fromUnixSeconds(0, true);
    m.createdBy = 1;
    m.updatedAt = m.createdAt;
    m.updatedBy = 1;
    run(db->accountMaster().insert(m));
  }
  // Gives an existing account its national builder and recipients. It updates the row because the
  // organisation already holds the account; for an unknown id the statement would match nothing
  // and change nothing.
  void setAccount(std::int64_t id, std::optional<std::int64_t> master, QStringList recipients) {
    // Everything is captured by copy, so the work handed to the database does not depend on this
    // function's parameters.
    run(db->run<int>([=](db::DbContext& c) {
      const QString list = QString::fromUtf8(Json(std::vector<std::string>([&] {
                                               std::vector<std::string> v;
                                               for (const auto& r : recipients) v.push_back(r.toStdString());
                                               return v;
                                             }()))
                                                 .dump()
                                                 .c_str());
      // Parameter 1 is the national builder, where a default-made value stands for none, parameter
      // 2 the JSON text and parameter 3 the account. The order in the list below must stay in step
      // with these numbers.
      c.execute(
          QStringLiteral("UPDATE Account SET account_master_id = ?1, note_email_recipients = ?2 WHERE account_id = ?3"),
          {master ? db::SqlValue(*master) : db::SqlValue(), list, id});
      return 0;
    }));
  }
  // Builds the service's reply to an account update. Id 100 and market 1 are fixed to match Acme,
  // so the reply suits only tests on that builder; the page stores what stands here, not what was
  // typed.
  static QByteArray accountAnswer(const QString& name, std::optional<std::int64_t> master,
                                  const QStringList& recipients) {
    Json account = {{"account_id", 100},
                    {"market_id", 1},
                    {"account_name", name.toStdString()},
                    {"note_email_recipients", Json::array()},
                    {"created_at", "2024-01-01T00:00:00Z"},
                    {"created_by", 1},
                    {"updated_at", "2024-03-07T14:05:09Z"},
                    {"updated_by", 1}};
    for (const auto& r : recipients) account["note_email_recipients"].push_back(r.toStdString());
    // Without a national builder the key is left out altogether instead of being sent as null.
    if (master) account["account_master_id"] = *master;
    return QByteArray::fromStdString(Json{{"success", true}, {"account", account}}.dump());
  }
  // Makes the controller of builder 100 and registers it under the id written as text. The key has
  // to match the one TearDown removes. Tests that need no registered controller, or another id,
  // construct theirs directly.
  std::shared_ptr<AccountDetailController> builderPage() {
    auto c = std::make_shared<AccountDetailController>(100, orgServices());
    locator().add<AccountDetailController>(c, QStringLiteral("100"));
    return c;
  }
  // Reads the body of the latest request. At least one request must have been recorded, and its
  // body must be JSON, or the parse throws; routes that send their values in the query are checked
  // with queryValue instead.
  static Json lastJson(const QList<RecordedRequest>& requests) {
    return Json::parse(requests.last().body.toStdString());
  }
  // Shows the builder page in `view` once its body is there and finds the
  // control that starts an edit.
  // Shows the builder page and starts its edit as the user does: the
  // keyboard on "Edit builder information", then Space.
  void editBuilderByKeys(AccountDetailView& view, const AccountDetailController& c) {
    view.resize(1200, 800);
    // An ASSERT in a helper leaves only the helper, not the test that called it. Callers therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a page that is not in
    // edit mode.
    ASSERT_TRUE(test::showActive(&view));
    ASSERT_TRUE(waitUntil([&] { return view.bodyShown(); }));
    QWidget* edit = nullptr;
    // The button is found by the name a screen reader would speak, so the test also fails if that
    // name is lost.
    for (auto* button : view.findChildren<QAbstractButton*>()) {
      if (button->accessibleName() == QStringLiteral("Edit builder information")) edit = button;
    }
    ASSERT_NE(edit, nullptr);
    edit->setFocus(Qt::TabFocusReason);
    // The key press goes to whatever holds the focus, so Space must wait until the focus has
    // really arrived.
    ASSERT_TRUE(test::waitForFocus(edit)) << test::describeFocus();
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return c.editing.get(); }));
  }
};

// Linking divisions 5 and 6 to the same builder shows that several links give one row with the
// names joined, not two rows. Builder 101 has no link and no lots, which covers the empty division
// cell and the dash.
TEST_F(OrgPagesTest, BuilderListShowsAssignedMarketsBuildersAndLeadsToTheirPagesAndLots) {
  addDivision(5, 4, 100);
  addDivision(6, 4, 100);
  auto controller = std::make_shared<AccountsController>(orgServices());
  AccountsView view(controller);
  // Checked before the view is shown and loaded, so the count has to be a proper text with no rows
  // as well.
  EXPECT_EQ(view.footer()->status(), QStringLiteral("0 builders"));
  view.show();
  ASSERT_TRUE(waitUntil([&] { return !view.grid()->isLoading(); }));
  // Dallas is not assigned: its builder is not listed.
  ASSERT_EQ(view.grid()->rowCount(), 2);
  EXPECT_EQ(view.grid()->shownText(0, QStringLiteral("account_name")), QStringLiteral("Acme"));
  EXPECT_EQ(view.grid()->shownText(0, QStringLiteral("division")), QStringLiteral("Division 5, Division 6"));
  EXPECT_EQ(view.grid()->shownText(1, QStringLiteral("division")), QString());
  EXPECT_EQ(view.grid()->shownText(1, QStringLiteral("lots")), QStringLiteral("-"));
  EXPECT_EQ(view.footer()->status(), QStringLiteral("2 builders"));

  // These two cells must not open the builder. They are activated first, while no navigation has
  // taken place, so that the check of the path after them can notice one.
  view.grid()->activate(1, QStringLiteral("market_name"));
  view.grid()->activate(1, QStringLiteral("communities"));
  EXPECT_NE(currentPath(), QStringLiteral("/accounts/detail"));
  // The lots cell leads on although it shows only a dash, so the link does not depend on there
  // being lots.
  view.grid()->activate(1, QStringLiteral("lots"));
  EXPECT_EQ(currentPath(), QStringLiteral("/lots"));
  view.grid()->activate(1, QStringLiteral("account_name"));
  EXPECT_EQ(currentPath(), QStringLiteral("/accounts/detail"));
  EXPECT_EQ(currentArgument().toLongLong(), 101);
}

// Marks are worked out by comparing with the stored row, not by remembering that something was
// touched: typing "Acme 2" sets the mark, typing "Acme" again clears it and turns the save off.
// The test then builds the update without sending it, to look at its flags.
TEST_F(OrgPagesTest, BuilderEditMarksFollowTheStoredValuesAndTheUpdateCarriesOnlyChangedFlags) {
  addMaster(7, QStringLiteral("National A"));
  addMaster(8, QStringLiteral("National B"));
  setAccount(100, 7, {QStringLiteral("a@x.com")});
  setRoles({UserRole::divisionAdmin});
  auto c = builderPage();
  ASSERT_TRUE(run(c->getAccountData()).has_value());
  c->toggleEditing();
  c->onAccountNameChanged(QStringLiteral("Acme 2"));
  EXPECT_TRUE(c->nameChanged.get());
  EXPECT_TRUE(c->saveEnabled.get());
  c->onAccountNameChanged(QStringLiteral("Acme"));
  EXPECT_FALSE(c->nameChanged.get());
  EXPECT_FALSE(c->saveEnabled.get());
  // Choosing the stored national builder is no change; removing it is.
  c->onSelectedAccountMasterChanged(IdName{7, QStringLiteral("National A")});
  EXPECT_FALSE(c->accountMasterChanged.get());
  c->onSelectedAccountMasterChanged(std::nullopt);
  EXPECT_TRUE(c->accountMasterChanged.get());
  // Removing every chip sends an empty list with its flag.
  c->emailController.removeEmail(QStringLiteral("a@x.com"));
  EXPECT_TRUE(c->emailsChanged.get());
  // At this point the name is back to its stored value, while the national builder and the
  // recipients were removed. The has_ flags are what tells "clear this" from "leave this alone",
  // since an empty value by itself could mean either.
  const Json update = standardSerializers().toJson(c->buildAccountUpdate());
  EXPECT_EQ(update["account_id"], 100);
  EXPECT_FALSE(update["has_account_name"].get<bool>());
  // A field that is not sent may be absent or null; both forms are accepted here and for the
  // national builder below.
  EXPECT_FALSE(update.contains("account_name") && !update["account_name"].is_null());
  EXPECT_TRUE(update["has_account_master_id"].get<bool>());
  EXPECT_TRUE(!update.contains("account_master_id") || update["account_master_id"].is_null());
  EXPECT_TRUE(update["has_note_email_recipients"].get<bool>());
  EXPECT_EQ(update["note_email_recipients"], Json::array());
  // Leaving edit mode with the icon keeps the changes and the save.
  c->toggleEditing();
  c->toggleEditing();
  EXPECT_TRUE(c->saveEnabled.get());
}

TEST_F(OrgPagesTest, OnlyUsersAllowedToEditRecipientsSendThem) {
  // A stored list with the same address twice loads as one chip: changed at once.
  setAccount(100, std::nullopt, {QStringLiteral("a@x.com"), QStringLiteral("a@x.com")});
  // One role that may not edit recipients and one that may go through the same steps, so the
  // expected flag is the only difference between the rounds.
  for (const auto& [roles, sends] :
       {std::pair<std::set<UserRole>, bool>{{UserRole::field}, false}, {{UserRole::globalAdmin}, true}}) {
    setRoles(roles);
    auto c = std::make_shared<AccountDetailController>(100, orgServices());
    run(c->getAccountData());
    EXPECT_EQ(c->emailList.get(), QStringList{"a@x.com"});
    // The stored list has two entries and the chips only one, so the comparison finds a difference
    // before the user has done anything.
    EXPECT_TRUE(c->emailsChanged.get());
    c->toggleEditing();
    c->onAccountNameChanged(QStringLiteral("Acme Homes"));
    const Json update = standardSerializers().toJson(c->buildAccountUpdate());
    // For the field role the recipients are marked as changed and still stay out of the update, so
    // the permission is applied when the update is built. The name flag below shows that the rest
    // of the update is unaffected.
    EXPECT_EQ(update["has_note_email_recipients"].get<bool>(), sends);
    EXPECT_EQ(update.contains("note_email_recipients") && !update["note_email_recipients"].is_null(), sends);
    EXPECT_TRUE(update["has_account_name"].get<bool>());
  }
}

// Goes through three failures and then a success on one controller. A refusal without a message
// shows no error, a refusal with one shows it, and status 500 gives the fixed text. The edit stays
// open and can be saved again until the service accepts it.
TEST_F(OrgPagesTest, BuilderSaveStoresTheAnswerAndFailuresKeepEditing) {
  auto c = builderPage();
  run(c->getAccountData());
  c->toggleEditing();
  c->onAccountNameChanged(QStringLiteral("Acme Renamed"));
  // An answer given with once serves a single request, so each failing save below needs its own;
  // the one set with on stays for later requests.
  service.once("POST", QStringLiteral("/account/update"), FakeResponse::json(R"({"success":false})"));
  run(c->saveAccount());
  EXPECT_TRUE(c->editing.get());
  EXPECT_EQ(c->errorText.get(), QString());
  service.once("POST", QStringLiteral("/account/update"),
               FakeResponse::json(R"({"success":false,"message":"Name taken"})"));
  run(c->saveAccount());
  EXPECT_EQ(c->errorText.get(), QStringLiteral("Name taken"));
  service.once("POST", QStringLiteral("/account/update"), FakeResponse::json("{}", 500));
  run(c->saveAccount());
  EXPECT_EQ(c->errorText.get(), QStringLiteral("Failed to update builder."));
  // After a failure the page must be ready for another try: the changes still count as unsaved,
  // and the saving state has been given up.
  EXPECT_TRUE(c->saveEnabled.get());
  EXPECT_FALSE(c->saving.get());

  service.on("POST", QStringLiteral("/account/update"),
             FakeResponse::json(accountAnswer(QStringLiteral("Acme Renamed"), std::nullopt, {})));
  run(c->saveAccount());
  EXPECT_FALSE(c->editing.get());
  EXPECT_FALSE(c->nameChanged.get());
  EXPECT_EQ(c->errorText.get(), QString());
  // The new name has to arrive in three places: in the controller's account, in the local database
  // and, checked last, in the request that was sent.
  EXPECT_EQ(c->account()->accountName, QStringLiteral("Acme Renamed"));
  EXPECT_EQ(count(QStringLiteral("Account"), QStringLiteral("account_name = 'Acme Renamed'")), 1);
  EXPECT_EQ(lastJson(service.requestsTo(QStringLiteral("/account/update")))["account_name"], "Acme Renamed");
}

// A builder edited and saved with the keyboard alone: once saved, the
// keyboard is on the control that starts the next edit.
TEST_F(OrgPagesTest, AfterASaveTheKeyboardIsBackOnTheBuildersEditControl) {
  // The reply is fixed, so the page ends up with its name, Acme2, whatever text the field held
  // when it was saved.
  service.on("POST", QStringLiteral("/account/update"),
             FakeResponse::json(accountAnswer(QStringLiteral("Acme2"), std::nullopt, {})));
  state->isOnline.set(true);
  auto c = builderPage();
  AccountDetailView view(c);
  ASSERT_NO_FATAL_FAILURE(editBuilderByKeys(view, *c));
  QLineEdit* name = nullptr;
  // The field is looked up afresh in each try, because the fields are rebuilt when the edit starts
  // and a pointer taken too early could belong to the old ones.
  ASSERT_TRUE(waitUntil([&] {
    auto* content = view.findChild<QWidget*>(QStringLiteral("builderInfoContent"));
    name = content ? content->findChild<QLineEdit*>() : nullptr;
    return name && name->isVisible() && name->isEnabled();
  }));
  name->setFocus(Qt::TabFocusReason);
  // The key goes where the keyboard is: the field, once it has it.
  ASSERT_TRUE(test::waitForFocus(name)) << test::describeFocus();
  // One character is enough to make the name differ from the stored one, which is what turns the
  // save button on.
  typeText(QStringLiteral("2"));
  ASSERT_TRUE(waitUntil([&] { return view.saveButton()->isEnabled(); }))
      << test::describeFocus() << " name: " << name->text().toStdString();
  view.saveButton()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(view.saveButton())) << test::describeFocus();
  pressKey(Qt::Key_Space);
  // Waits for both states, since the focus is to be judged only when the edit has closed and the
  // save has finished.
  ASSERT_TRUE(waitUntil([&] { return !c->editing.get() && !c->saving.get(); }));
  // The control is recognised by its accessible name and not by a pointer kept from before the
  // save, so the check holds even if the page has built the control anew.
  EXPECT_TRUE(waitUntil([&] {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->accessibleName() == QStringLiteral("Edit builder information");
  }));
}

// In edit mode the builder's fields, rebuilt as the edit starts, come in
// Tab's order where they are drawn: from the edit control on to the name
// field before the divisions card beside them, at both window sizes.
TEST_F(OrgPagesTest, InEditModeTabReachesTheBuildersNameBeforeItsDivisions) {
  state->isOnline.set(true);
  auto c = builderPage();
  AccountDetailView view(c);
  ASSERT_NO_FATAL_FAILURE(editBuilderByKeys(view, *c));
  // The second size starts from where the first round left the page: still in edit mode, with the
  // focus on the name field. That is why the edit control is looked up and given the focus again
  // in each round.
  for (const QSize size : {QSize(1440, 900), QSize(900, 700)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    QWidget* edit = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      for (auto* button : view.findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QStringLiteral("Edit builder information") && button->isVisible()) {
          edit = button;
        }
      }
      auto* content = view.findChild<QWidget*>(QStringLiteral("builderInfoContent"));
      auto* name = content ? content->findChild<QLineEdit*>() : nullptr;
      return edit && name && name->isVisible() && name->isEnabled();
    }));
    // The keys on the edit control before the cards are laid out anew for
    // the size: the arrangement keeps them there.
    edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitForFocus(edit)) << test::describeFocus();
    view.resize(size);
    ASSERT_TRUE(waitUntil([&] { return view.size() == size && edit->isVisible(); }));
    ASSERT_TRUE(test::waitForFocus(edit)) << test::describeFocus();
    // Tab is pressed until either of the two controls has the focus. Stopping at both lets the
    // check below tell which came first; waiting for the name alone would pass even if the
    // divisions were visited before it.
    ASSERT_TRUE(test::tabUntil([] {
      return test::focusNamed(QStringLiteral("Builder Name")) || test::focusNamed(QStringLiteral("Add Division"));
    })) << test::describeFocus();
    EXPECT_TRUE(test::focusNamed(QStringLiteral("Builder Name"))) << test::describeFocus();
  }
}

// The national builder's type-ahead in the builder's edit mode, by keys:
// its list opens when Tab brings the user there, not while the program
// places the focus; Tab leaves the field for the next control with the list
// closed and nothing chosen, also when a row of the list is marked (by the
// arrows, or by the pointer resting where the list opened).
TEST_F(OrgPagesTest, TabLeavesTheNationalBuilderFieldWithItsListClosed) {
  // Two national builders are needed so that the order of the list shows and choosing the first
  // one differs from choosing the last.
  addMaster(7, QStringLiteral("National A"));
  addMaster(8, QStringLiteral("National B"));
  setRoles({UserRole::globalAdmin});
  state->isOnline.set(true);
  auto c = builderPage();
  AccountDetailView view(c);
  ASSERT_NO_FATAL_FAILURE(editBuilderByKeys(view, *c));
  SearchChooseField* field = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    field = view.findChild<SearchChooseField*>(QStringLiteral("nationalBuilderField"));
    return field && field->isVisible();
  }));
  // The program placing the focus there opens nothing.
  field->lineEdit()->setFocus(kProgramFocusReason);
  ASSERT_TRUE(test::waitForFocus(field->lineEdit()));
  // A search the move asked for would run once the typing pause is over.
  test::passAQuietSpell();
  // That no list is open proves something only once a search could have run, so the check waits
  // for the pause to pass and for no search to be pending.
  ASSERT_TRUE(waitUntil([&] { return !field->searchAwaited(); }));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << test::describeFocus();
  // Back out and in again by Tab: the user's move opens the list.
  test::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  // The focus must really have left, or the Tab that follows would move away from the field
  // instead of into it.
  ASSERT_FALSE(field->lineEdit()->hasFocus()) << test::describeFocus();
  test::pressKey(Qt::Key_Tab);
  ASSERT_TRUE(test::waitForFocus(field->lineEdit())) << test::describeFocus();
  ASSERT_TRUE(waitUntil([&] { return field->suggestionsShown(); })) << test::describeFocus();
  // With nothing typed the list offers both national builders, in this order.
  EXPECT_EQ(field->shownLines(), (QStringList{QStringLiteral("National A"), QStringLiteral("National B")}));
  // Marks a row without choosing it, so that the Tab after it can show that a mark alone is not
  // taken over.
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Tab);
  EXPECT_TRUE(test::waitForNoPopup()) << test::describeFocus();
  // The focus has to be on another control inside the page. Merely having left the field is not
  // enough: the focus could have been lost, or have stayed with the closed list.
  EXPECT_TRUE(waitUntil([&] {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus != field->lineEdit() && view.isAncestorOf(focus);
  })) << "Tab moves on; "
      << test::describeFocus();
  EXPECT_FALSE(c->selectedAccountMaster.get().has_value());
  EXPECT_EQ(field->lineEdit()->text(), QString());
  // Shift+Tab comes back, and the list opens again for the user; Down and
  // Enter choose its first suggestion.
  test::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(test::waitForFocus(field->lineEdit())) << test::describeFocus();
  ASSERT_NE(test::waitForPopup(), nullptr) << test::describeFocus();
  // One press marks the first row of the list newly opened. If the mark from the first visit were
  // kept, the same press would go on to National B and the last check would fail.
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return c->selectedAccountMaster.get().has_value(); })) << test::describeFocus();
  EXPECT_EQ(c->selectedAccountMaster.get()->name, QStringLiteral("National A"));
}

// Two lots, one of them added with the extra true, give a total of 2 and 1 active. Both counters
// lead to the same grid and differ only in whether completed lots are shown there.
TEST_F(OrgPagesTest, BuilderPageShowsItsCardsAndCountersLeadToTheLotGrid) {
  addDivision(5, 4, 100);
  addLot(QStringLiteral("a"), 10, QStringLiteral("1"));
  addLot(QStringLiteral("b"), 10, QStringLiteral("2"), true);
  auto c = builderPage();
  AccountDetailView view(c);
  view.resize(1200, 800);
  view.show();
  // The cards are looked up by object name after the body is there; before that findChild would
  // give null, which the lines below would dereference.
  ASSERT_TRUE(waitUntil([&] { return view.bodyShown(); }));
  auto* divisions = view.findChild<WatchedListCard*>(QStringLiteral("builderDivisionsCard"));
  ASSERT_TRUE(waitUntil([&] { return divisions->rowCount() == 1; }));
  EXPECT_EQ(divisions->rowText(0), QStringLiteral("Division 5"));
  auto* communities = view.findChild<WatchedListCard*>(QStringLiteral("builderCommunitiesCard"));
  ASSERT_TRUE(waitUntil([&] { return communities->rowCount() == 1; }));
  EXPECT_EQ(communities->rowText(0), QStringLiteral("Oak Hill"));
  EXPECT_EQ(view.findChild<CounterButton*>(QStringLiteral("totalLotsButton"))->countText(), QStringLiteral("2"));
  EXPECT_EQ(view.findChild<CounterButton*>(QStringLiteral("activeLotsButton"))->countText(), QStringLiteral("1"));
  EXPECT_THAT(controlsWithoutAccessibleName(&view), IsEmpty());

  view.findChild<CounterButton*>(QStringLiteral("totalLotsButton"))->click();
  EXPECT_EQ(currentPath(), QStringLiteral("/lots"));
  EXPECT_TRUE(state->showCompleted.get());
  // Calls what a counter triggers with the other argument, right after the click set the state to
  // true, so a call that left the state untouched would be noticed.
  c->navigateToLotGridForAccount(false);
  EXPECT_FALSE(state->showCompleted.get());
  // The row signal is emitted directly instead of clicking, because the test is about where the
  // page leads and not about how the card handles the pointer.
  Q_EMIT communities->rowActivated(0);
  EXPECT_EQ(currentPath(), QStringLiteral("/community/detail"));
  Q_EMIT divisions->rowActivated(0);
  EXPECT_EQ(currentPath(), QStringLiteral("/division"));
  // The division page opens without an argument, so it is not told which division was activated.
  EXPECT_FALSE(currentArgument().isValid());
}

TEST_F(OrgPagesTest, AMissingBuilderShowsTheEmptyMessage) {
  // No builder has the id 999. The controller is not registered either, as the page gets it
  // through its constructor.
  auto c = std::make_shared<AccountDetailController>(999, orgServices());
  AccountDetailView view(c);
  view.show();
  // The loading sign first, then, once the builder was looked for, the message.
  ASSERT_TRUE(waitUntil([&] { return view.findChild<QLabel*>(QStringLiteral("sectionEmptyMessage")) != nullptr; }));
  auto* message = view.findChild<QLabel*>(QStringLiteral("sectionEmptyMessage"));
  EXPECT_EQ(message->text(), QStringLiteral("No data is available, please try again later."));
  EXPECT_FALSE(view.bodyShown());
  EXPECT_EQ(view.footer()->status(), QString());
}

// A division is offered if it serves the builder's market and has no link to the builder yet.
// Division 5 fails the second rule and division 7 the first, as it is in market 2 only, which
// leaves division 6.
TEST_F(OrgPagesTest, AddDivisionOffersOnlyAssignedUnlinkedDivisionsOfTheMarket) {
  addDivision(5, 4, 100);  // linked already
  addDivision(6, 4, 101);  // serves Austin, not linked to Acme
  addDivision(7, 4, 101);  // serves Dallas only
  relate(1, 5, 1);
  relate(2, 6, 1);
  relate(3, 7, 2);
  auto c = builderPage();
  const auto record = run(c->getAccountData());
  AccountDivisionAddDialogController add(*record, orgServices());
  run(add.loadChoices());
  ASSERT_EQ(add.choices.get().size(), 1u);
  EXPECT_EQ(add.choices.get()[0].id, 6);
  // Saving with nothing chosen is refused by the dialog itself, with a text of its own; no answer
  // of the service has been prepared at this point.
  EXPECT_FALSE(run(add.save()));
  EXPECT_EQ(add.state.errorText.get(), QStringLiteral("Select a division"));
  add.onSelectedChanged(add.choices.get()[0]);
  EXPECT_TRUE(add.state.enable.get());
  service.once("POST", QStringLiteral("/account/division/add"), FakeResponse::json(R"({"success":false})"));
  EXPECT_FALSE(run(add.save()));
  EXPECT_EQ(add.state.errorText.get(), QStringLiteral("Failed to add division."));
  service.once("POST", QStringLiteral("/account/division/add"),
               FakeResponse::json(R"({"success":true,"division_account_config":{"division_account_config_id":66,)"
                                  R"("division_id":6,"account_id":100,"division_account_name":"Acme",)"
                                  R"("created_at":"2024-01-01T00:00:00Z","created_by":1,)"
                                  R"("updated_at":"2024-01-01T00:00:00Z","updated_by":1}})"));
  EXPECT_TRUE(run(add.save()));
  const auto sent = service.requestsTo(QStringLiteral("/account/division/add")).last();
  EXPECT_EQ(sent.queryValue(QStringLiteral("division_id")), QStringLiteral("6"));
  EXPECT_EQ(sent.queryValue(QStringLiteral("account_id")), QStringLiteral("100"));
  // The user never enters this name: the dialog takes it from the builder's record it was given.
  EXPECT_EQ(sent.queryValue(QStringLiteral("division_account_name")), QStringLiteral("Acme"));
  // Counts the link to division 5 that was there from the start and the new one to division 6.
  EXPECT_EQ(count(QStringLiteral("DivisionAccountConfig"), QStringLiteral("account_id = 100")), 2);
  // Nothing left to offer.
  AccountDivisionAddDialogController again(*record, orgServices());
  // The same builder record is passed in again, so the empty result shows that the links are read
  // from the database when the choices load, not taken from the record.
  run(again.loadChoices());
  EXPECT_TRUE(again.choices.get().empty());
  EXPECT_FALSE(again.loading.get());
}

// The answers are crossed on purpose: status 204 with success true must fail and keep the row,
// status 200 with success false must succeed and delete it. The body therefore has no say in a
// removal, unlike in the add and save routes.
TEST_F(OrgPagesTest, RemovalsCountOnlyStatus200) {
  addDivision(5, 4, 100);
  relate(9, 5, 1);
  // The two dialogs are of different types with methods of different names, so a case reaches them
  // through functions. These hold references to the controllers, which have to be declared first
  // and outlive the table.
  struct Case {
    const char* route;
    std::function<QCoro::Task<bool>()> remove;
    std::function<QString()> error;
    QString table;
    QString fixedText;
  };
  AccountDivisionRemoveDialogController link({5, 100, QStringLiteral("Division 5"), QStringLiteral("Acme")},
                                             orgServices());
  // The 9 is the id of the row that relate added above. The other dialog names its link by
  // division 5 and builder 100 instead.
  DivisionMarketDeleteDialogController market({QStringLiteral("Austin"), 9}, orgServices());
  const Case cases[] = {
      {"/account/division/delete", [&] { return link.removeDivision(); }, [&] { return link.state.errorText.get(); },
       QStringLiteral("DivisionAccountConfig"), QStringLiteral("Failed to remove division from builder")},
      {"/division/market/delete", [&] { return market.deleteDivisionMarket(); },
       [&] { return market.state.errorText.get(); }, QStringLiteral("DivisionMarket"),
       QStringLiteral("Failed to remove market from division")},
  };
  // The refused removal comes first in each round, because the second one empties the table: the
  // count goes from 1, unchanged, to 0.
  for (const auto& c : cases) {
    const QString route = QString::fromUtf8(c.route);
    service.once("POST", route, FakeResponse::json(R"({"success":true})", 204));
    EXPECT_FALSE(run(c.remove())) << c.route;
    EXPECT_EQ(c.error(), c.fixedText);
    EXPECT_EQ(count(c.table), 1);
    service.once("POST", route, FakeResponse::json(R"({"success":false})"));
    EXPECT_TRUE(run(c.remove())) << c.route;
    EXPECT_EQ(count(c.table), 0);
  }
}

// Follows one dialog from its presets through a refusal to a stored builder, then uses it again as
// an external user. The steps build on each other: the national builder chosen early on is still
// selected at the end, which the last check needs.
TEST_F(OrgPagesTest, NewBuilderPresetsTheOnlyMarketAndStoresTheBuilderWithItsLink) {
  addDivision(5, 4, 101);
  addMaster(7, QStringLiteral("National A"));
  auto c = std::make_shared<NewAccountDialogController>(orgServices());
  run(c->onInit());
  // Austin is the only assigned market, Division 5 the only assigned division.
  ASSERT_TRUE(c->selectedMarket.get().has_value());
  EXPECT_EQ(c->selectedMarket.get()->name, QStringLiteral("Austin"));
  EXPECT_EQ(c->selectedDivision.get()->id, 5);
  // The presets alone do not allow saving, as the name is still empty. A single space is enough to
  // change that, since the text is not trimmed before it is tested.
  EXPECT_FALSE(c->state.enable.get());
  c->onAccountNameChanged(QStringLiteral(" "));
  EXPECT_TRUE(c->state.enable.get());
  // The search ignores case: NAT finds National A, while zz matches nothing and gives an empty
  // list.
  EXPECT_EQ(run(c->searchAccountMasters(QStringLiteral("NAT"))).size(), 1u);
  EXPECT_TRUE(run(c->searchAccountMasters(QStringLiteral("zz"))).empty());
  c->onSelectedNationalAccountChanged(IdName{7, QStringLiteral("National A")});
  // The space at the end is deliberate. It must turn up unchanged in the request, which shows that
  // the name is sent as typed.
  c->onAccountNameChanged(QStringLiteral("New Co "));

  service.once("POST", QStringLiteral("/account/new"), FakeResponse::json(R"({"success":false})"));
  EXPECT_FALSE(run(c->saveAccount()));
  EXPECT_EQ(c->state.errorText.get(), QStringLiteral("Failed to create builder"));
  // One answer carries two records, the builder and its link to the division, and both have to be
  // stored. The counts below look for their ids, 300 and 301.
  service.once(
      "POST", QStringLiteral("/account/new"),
      FakeResponse::json(R"({"success":true,"account":{"account_id":300,"market_id":1,"account_name":"New Co ",)"
                         R"("note_email_recipients":[],"created_at":"2024-01-01T00:00:00Z","created_by":1,)"
                         R"("updated_at":"2024-01-01T00:00:00Z","updated_by":1},"division_account_config":)"
                         R"({"division_account_config_id":301,"division_id":5,"account_id":300,)"
                         R"("division_account_name":"New Co","created_at":"2024-01-01T00:00:00Z","created_by":1,)"
                         R"("updated_at":"2024-01-01T00:00:00Z","updated_by":1}})"));
  EXPECT_TRUE(run(c->saveAccount()));
  const Json sent = lastJson(service.requestsTo(QStringLiteral("/account/new")));
  EXPECT_EQ(sent["account_name"], "New Co ");
  EXPECT_EQ(sent["market_id"], 1);
  EXPECT_EQ(sent["division_id"], 5);
  EXPECT_EQ(sent["account_master_id"], 7);
  // The link's own name is not part of the request, although the answer contains one.
  EXPECT_FALSE(sent.contains("division_account_name"));
  EXPECT_EQ(count(QStringLiteral("Account"), QStringLiteral("account_id = 300")), 1);
  EXPECT_EQ(count(QStringLiteral("DivisionAccountConfig"), QStringLiteral("division_account_config_id = 301")), 1);
  EXPECT_EQ(currentPath(), QStringLiteral("/accounts/detail"));
  // The page opened is that of the builder in the answer, whose id the dialog could not have known
  // before.
  EXPECT_EQ(currentArgument().toLongLong(), 300);

  // External users never send a national builder; without a market nothing is sent.
  makeExternal();
  c->onSelectedMarketChanged(std::nullopt);
  EXPECT_FALSE(run(c->saveAccount()));
  EXPECT_EQ(c->state.errorText.get(), QStringLiteral("Please select a market."));
  c->onSelectedMarketChanged(IdName{1, QStringLiteral("Austin")});
  service.once("POST", QStringLiteral("/account/new"), FakeResponse::json(R"({"success":false,"message":"No"})"));
  EXPECT_FALSE(run(c->saveAccount()));
  // National builder 7 is still selected in the dialog, so it is the kind of user that keeps it
  // out of the request.
  EXPECT_FALSE(lastJson(service.requestsTo(QStringLiteral("/account/new"))).contains("account_master_id"));
  EXPECT_EQ(c->state.errorText.get(), QStringLiteral("No"));
}

// --- divisions and markets

class DivisionPageTest : public OrgPagesTest {
 protected:
  // Makes the two divisions differ: division 5 keeps its name and stays assigned, division 6
  // becomes Zeta and is no longer assigned. The tests can thus tell from the names which rule let
  // a division through.
  void SetUp() override {
    OrgPagesTest::SetUp();
    addDivision(5, 4, 100);
    addDivision(6, 4, 101);
    run(db->run<int>([](db::DbContext& c) {
      c.execute(
          QStringLiteral("UPDATE Division SET division_name = 'Zeta', is_user_assigned = 0 WHERE division_id = 6"), {});
      return 0;
    }));
  }
  // Builds the reply for a saved or a new division. Only the id, the identifier method and the
  // e-mail setting can be chosen; the name is Division 5 even for id 70, so tests should tell
  // divisions apart by id.
  static QByteArray divisionAnswer(std::int64_t id, IdentifierMethod method, bool emailSelf) {
    Json division = {{"division_id", id},
                     {"division_name", "Division 5"},
                     {"default_identifier_method", static_cast<int>(method)},
                     {"lot_grid_config", {{"columns", Json::array()}}},
                     {"default_lot_pad_length", 4},
                     {"status_overdue_days", 14},
                     {"enable_email_note_self", emailSelf},
                     {"created_at", "2024-01-01T00:00:00Z"},
                     {"created_by", 1},
                     {"updated_at", "2024-01-01T00:00:00Z"},
                     {"updated_by", 1},
                     {"is_user_assigned", true}};
    return QByteArray::fromStdString(Json{{"success", true}, {"message", ""}, {"division", division}}.dump());
  }
};

TEST_F(DivisionPageTest, GlobalAdminsSeeEveryDivisionOthersOnlyTheirs) {
  for (const auto& [roles, names] :
       {std::pair<std::set<UserRole>, QStringList>{{UserRole::globalAdmin}, {"Division 5", "Zeta"}},
        {{UserRole::divisionAdmin}, {"Division 5"}}}) {
    setRoles(roles);
    auto c = std::make_shared<DivisionDetailController>(orgServices());
    // The controller starts loading by itself when constructed, so the test only has to wait for
    // it.
    ASSERT_TRUE(waitUntil([&] { return c->loaded.get(); }));
    QStringList shown;
    for (const auto& d : c->divisions.get()) shown << d.divisionName;
    EXPECT_EQ(shown, names);
    // Division 5 heads both lists, and the first entry is what is selected after loading.
    EXPECT_EQ(c->selectedDivision.get()->divisionId, 5);
  }
}

// The marks compare with the stored row, as on the builder page: going from lot/block to address
// and back leaves nothing to save, and neither does an e-mail choice without a value.
TEST_F(DivisionPageTest, ChangeFlagsFollowTheStoredRowAndTheUpdateCarriesTheLoadedColumns) {
  auto c = std::make_shared<DivisionDetailController>(orgServices());
  ASSERT_TRUE(waitUntil([&] { return c->selectedDivision.get().has_value(); }));
  c->onSelectedIdentifierMethodChange(IdentifierMethod::address);
  EXPECT_TRUE(c->isSaveEnabled.get());
  c->onSelectedIdentifierMethodChange(IdentifierMethod::lotBlock);
  EXPECT_FALSE(c->isIdentifierMethodChanged.get());
  EXPECT_FALSE(c->isSaveEnabled.get());
  c->onSelectEmailNoteSelf(std::nullopt);
  EXPECT_FALSE(c->isSaveEnabled.get());
  c->onSelectEmailNoteSelf(true);
  // Columns are handled differently from the other settings. They go along whenever a
  // configuration is passed in, even an empty one, while the name and the identifier method are
  // flagged only when changed.
  const Json loaded = standardSerializers().toJson(c->buildDivisionUpdate(LotGridConfig()));
  EXPECT_EQ(loaded["division_id"], 5);
  EXPECT_TRUE(loaded["has_enable_email_note_self"].get<bool>());
  EXPECT_TRUE(loaded["enable_email_note_self"].get<bool>());
  EXPECT_FALSE(loaded["has_default_identifier_method"].get<bool>());
  EXPECT_FALSE(loaded["has_division_name"].get<bool>());
  EXPECT_TRUE(loaded["has_lot_grid_config"].get<bool>());
  EXPECT_TRUE(loaded.contains("lot_grid_config"));
  // No configuration means the columns are still loading. Both the flag and the key then stay out,
  // so that a save at this moment cannot overwrite the stored columns with nothing.
  const Json loading = standardSerializers().toJson(c->buildDivisionUpdate(std::nullopt));
  EXPECT_FALSE(loading["has_lot_grid_config"].get<bool>());
  EXPECT_FALSE(loading.contains("lot_grid_config"));

  // A refusal shows nothing and keeps the changes; a success stores the row and clears them.
  service.once("POST", QStringLiteral("/division/update"), FakeResponse::json(R"({"success":false,"message":"No"})"));
  run(c->saveDivison(LotGridConfig()));
  EXPECT_TRUE(c->isEmailNoteSelfChanged.get());
  EXPECT_FALSE(c->isSaving.get());
  // The reply has the e-mail setting turned on, so the stored row agrees with the change and the
  // marks clear.
  service.once("POST", QStringLiteral("/division/update"),
               FakeResponse::json(divisionAnswer(5, IdentifierMethod::lotBlock, true)));
  run(c->saveDivison(LotGridConfig()));
  EXPECT_FALSE(c->isSaveEnabled.get());
  EXPECT_TRUE(c->selectedDivision.get()->enableEmailNoteSelf);
  EXPECT_EQ(count(QStringLiteral("Division"), QStringLiteral("division_id = 5 AND enable_email_note_self = 1")), 1);

  // Selecting another division drops pending changes.
  c->onSelectedIdentifierMethodChange(IdentifierMethod::manual);
  // The first division is the one already selected, so choosing it again is enough to go back to
  // the stored values.
  c->selectDivision(c->divisions.get()[0]);
  EXPECT_FALSE(c->isSaveEnabled.get());
  EXPECT_EQ(c->selectedIdentifierMethod.get(), IdentifierMethod::lotBlock);
}

// Changes one setting and takes it back, watching the two buttons: with nothing to save, Cancel is
// hidden while Save stays visible but disabled. A change brings both to life, and Cancel must also
// reset the checkbox itself, not only the controller.
TEST_F(DivisionPageTest, PageShowsTheSettingsAndMarketsAndTheSaveBarFollowsTheChanges) {
  relate(9, 5, 1);
  state->isOnline.set(true);
  auto c = std::make_shared<DivisionDetailController>(orgServices());
  DivisionView view(c);
  view.resize(1200, 800);
  view.show();
  ASSERT_TRUE(waitUntil([&] { return c->selectedDivision.get().has_value(); }));
  auto* markets = view.general()->markets();
  ASSERT_TRUE(waitUntil([&] { return markets->rowCount() == 1; }));
  EXPECT_EQ(markets->rowText(0), QStringLiteral("Austin"));
  EXPECT_EQ(view.general()->identifierMethod()->currentText(), QStringLiteral("Lot/Block"));
  EXPECT_FALSE(view.cancelButton()->isVisible());
  EXPECT_FALSE(view.saveButton()->isEnabled());
  ASSERT_NE(view.general()->emailNoteSelf(), nullptr);
  view.general()->emailNoteSelf()->click();
  EXPECT_TRUE(view.cancelButton()->isVisible());
  EXPECT_TRUE(view.saveButton()->isEnabled());
  // The accessor returns a more general type, so the cast is right only as long as the button
  // behind it is a QPushButton.
  static_cast<QPushButton*>(view.cancelButton())->click();
  EXPECT_FALSE(view.general()->emailNoteSelf()->isChecked());
  EXPECT_FALSE(c->isSaveEnabled.get());
  EXPECT_THAT(controlsWithoutAccessibleName(&view), IsEmpty());
  auto* triggers = view.findChild<QPushButton*>(QStringLiteral("triggersButton"));
  ASSERT_NE(triggers, nullptr);
  triggers->click();
  EXPECT_EQ(currentPath(), QStringLiteral("/job-site-trigger"));
  EXPECT_EQ(currentArgument().toLongLong(), 5);
  // An external user sees no e-mail setting.
  makeExternal();
  // A new section is built for the external user, because whether the checkbox exists is decided
  // when the section is constructed; the one on the page above stays as it was.
  DivisionMarketSection external(c);
  EXPECT_EQ(external.emailNoteSelf(), nullptr);
}

// Save Changes pressed by Space on a division hands the keys once, straight
// to the settings the edit was made in: never to a row of the markets card
// beside them, which Qt would pick as Save turns off.
TEST_F(DivisionPageTest, SaveChangesByKeysLandsOnTheSettingsStraight) {
  relate(9, 5, 1);
  state->isOnline.set(true);
  // The reply confirms the setting that the Space key turns on, so nothing is left to save and the
  // Save button turns off, which is the moment the test is about.
  service.on("POST", QStringLiteral("/division/update"),
             FakeResponse::json(divisionAnswer(5, IdentifierMethod::lotBlock, true)));
  auto c = std::make_shared<DivisionDetailController>(orgServices());
  DivisionView view(c);
  view.resize(1200, 800);
  ASSERT_TRUE(test::showActive(&view));
  ASSERT_TRUE(waitUntil([&] { return c->selectedDivision.get().has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return view.general()->markets()->rowCount() == 1; }));
  QCheckBox* email = view.general()->emailNoteSelf();
  ASSERT_NE(email, nullptr);
  email->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(email)) << test::describeFocus();
  pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return view.saveButton()->isEnabled(); }));
  view.saveButton()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(view.saveButton())) << test::describeFocus();
  // Recording starts only now, so the moves made to set up the test are not counted as detours.
  test::FocusRecorder moves;
  pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return !c->isSaveEnabled.get() && !c->isSaving.get(); }));
  QWidget* settings = view.general()->identifierMethod();
  EXPECT_TRUE(test::waitForFocus(settings)) << test::describeFocus();
  // A focus move can come late, after the settings already had the keys. The test lets things
  // settle, checks the focus once more and then looks at the stops in between.
  test::passAQuietSpell();
  EXPECT_EQ(QApplication::focusWidget(), settings) << test::describeFocus();
  EXPECT_THAT(moves.detours(settings), IsEmpty());
}

TEST_F(DivisionPageTest, ColumnEditsMarkThePageAndTheSaveSendsTheShownColumns) {
  state->isOnline.set(true);
  auto c = std::make_shared<DivisionDetailController>(orgServices());
  DivisionView view(c);
  view.resize(1200, 800);
  view.show();
  ASSERT_TRUE(waitUntil([&] { return view.columnConfig() && !view.columnConfig()->isLoading(); }));
  // The configuration is fetched anew at each call, because Cancel makes the page load the columns
  // again and a reference kept from before could show the old state.
  const auto shown = [&] { return view.columnConfig()->config()->columns().items(); };
  ASSERT_FALSE(shown().empty());
  const QString key = shown().front().key();
  // A column without a visibility of its own counts as visible, so a missing value is read as
  // true; flipping it is then a real change in either case.
  const bool visible = shown().front().isVisible().value_or(true);
  view.columnConfig()->setVisible(key, !visible);
  EXPECT_TRUE(c->isColumnConfigChanged.get());
  EXPECT_TRUE(view.saveButton()->isEnabled());

  // Cancel shows the stored columns again.
  static_cast<QPushButton*>(view.cancelButton())->click();
  EXPECT_FALSE(c->isSaveEnabled.get());
  // The columns are loaded again after Cancel, so their state can be compared only when that is
  // done.
  ASSERT_TRUE(waitUntil([&] { return view.columnConfig() && !view.columnConfig()->isLoading(); }));
  EXPECT_EQ(shown().front().isVisible().value_or(true), visible);

  // A save after a checkbox change alone still carries the whole shown configuration.
  view.general()->emailNoteSelf()->click();
  // Counted before the save, so the number in the request is compared with what the user saw at
  // that time.
  const std::size_t columnCount = shown().size();
  service.once("POST", QStringLiteral("/division/update"),
               FakeResponse::json(divisionAnswer(5, IdentifierMethod::lotBlock, true)));
  view.saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !c->isSaveEnabled.get(); }));
  const Json sent = lastJson(service.requestsTo(QStringLiteral("/division/update")));
  EXPECT_TRUE(sent["has_lot_grid_config"].get<bool>());
  EXPECT_EQ(sent["lot_grid_config"]["columns"].size(), columnCount);
  EXPECT_FALSE(sent["has_default_identifier_method"].get<bool>());
  EXPECT_TRUE(sent["enable_email_note_self"].get<bool>());
}

// Division 5 is in Austin already, so Austin is not offered in either round. Of the rest, Dallas
// is not assigned and shows up only for the global administrator, while North Austin shows up for
// both.
TEST_F(DivisionPageTest, AddMarketOffersUnrelatedMarketsAssignedOnesUnlessGlobalAdmin) {
  relate(9, 5, 1);
  db::MarketCompanion north;
  north.marketId = 3;
  north.marketName = QStringLiteral("North Austin");
  north.isUserAssigned = true;
  north.createdAt = Timestamp::fromUnixSeconds(0, true);
  north.createdBy = 1;
  north.updatedAt = north.createdAt;
  north.updatedBy = 1;
  run(db->market().insert(north));
  for (const auto& [roles, names] :
       {std::pair<std::set<UserRole>, QStringList>{{UserRole::divisionAdmin}, {"North Austin"}},
        {{UserRole::globalAdmin}, {"Dallas", "North Austin"}}}) {
    setRoles(roles);
    DivisionMarketAddDialogController add(5, orgServices());
    run(add.loadChoices());
    QStringList offered;
    // An empty search text filters nothing, so this gives the full list of choices.
    for (const auto& s : run(add.search(QStringLiteral("")))) offered << s.name;
    EXPECT_EQ(offered, names);
  }
  DivisionMarketAddDialogController add(5, orgServices());
  run(add.loadChoices());
  // The role is still that of the last round, so two markets are on offer and the text picks one
  // of them, regardless of case.
  EXPECT_EQ(run(add.search(QStringLiteral("NOR"))).size(), 1u);
  add.onSelectedChanged(IdName{3, QStringLiteral("North Austin")});
  EXPECT_TRUE(add.state.enable.get());
  service.once("POST", QStringLiteral("/division/market/add"),
               FakeResponse::json(R"({"success":false,"message":"Busy"})"));
  EXPECT_FALSE(run(add.save()));
  EXPECT_EQ(add.state.errorText.get(), QStringLiteral("Busy"));
  service.once("POST", QStringLiteral("/division/market/add"),
               FakeResponse::json(R"({"success":true,"message":"","division_market":{"division_market_id":40,)"
                                  R"("division_id":5,"market_id":3,"created_at":"2024-01-01T00:00:00Z","created_by":1,)"
                                  R"("updated_at":"2024-01-01T00:00:00Z","updated_by":1}})"));
  EXPECT_TRUE(run(add.save()));
  // The relation with id 9 from the start and the new one with id 40.
  EXPECT_EQ(count(QStringLiteral("DivisionMarket"), QStringLiteral("division_id = 5")), 2);
  add.onSelectedChanged(std::nullopt);
  EXPECT_FALSE(add.state.enable.get());
  // Without a division name the question still forms a full sentence, with "<error>" in the name's
  // place.
  EXPECT_EQ(removeMarketQuestion(QStringLiteral("Austin"), std::nullopt),
            QStringLiteral("Are you sure you want to remove \"Austin\" market from \"<error>\" division?"));
}

// Runs both name dialogs without opening a window, by calling their controllers. It covers how the
// entry decides whether saving is allowed, how refusals are shown, and when the result reaches the
// page.
TEST_F(DivisionPageTest, MarketListCountsDivisionsAndNewNamesFollowTheDialogRules) {
  setRoles({UserRole::globalAdmin});
  relate(9, 5, 1);
  auto controller = std::make_shared<MarketController>(orgServices());
  MarketView view(controller);
  view.show();
  ASSERT_TRUE(waitUntil([&] { return view.list()->rowCount() == 2; }));
  EXPECT_EQ(view.list()->rowText(0), QStringLiteral("Austin, 1 Divisions"));
  EXPECT_EQ(view.list()->rowText(1), QStringLiteral("Dallas, No associated divisions"));

  const auto market = controller->newMarketDialog();
  market->onNameChanged(QStringLiteral("Waco"));
  EXPECT_TRUE(market->state.enable.get());
  market->onNameChanged(QString());
  EXPECT_FALSE(market->state.enable.get());
  // Calling the save directly gets past the disabled button, and the controller still refuses an
  // empty name.
  EXPECT_FALSE(run(market->saveName()));
  market->onNameChanged(QStringLiteral(" "));
  EXPECT_TRUE(market->state.enable.get());
  service.once("POST", QStringLiteral("/market/new"), FakeResponse::json(R"({"success":false,"message":"Exists"})"));
  EXPECT_FALSE(run(market->saveName()));
  EXPECT_EQ(market->state.errorText.get(), QStringLiteral("Exists"));
  // A refused name stays in the field, so the user can correct it instead of typing it again.
  EXPECT_EQ(market->enteredName.get(), QStringLiteral(" "));
  market->onNameChanged(QStringLiteral("Waco"));
  service.once("POST", QStringLiteral("/market/new"),
               FakeResponse::json(R"({"success":true,"message":"","market":{"market_id":50,"market_name":"Waco",)"
                                  R"("is_user_assigned":true,"created_at":"2024-01-01T00:00:00Z","created_by":1,)"
                                  R"("updated_at":"2024-01-01T00:00:00Z","updated_by":1}})"));
  EXPECT_TRUE(run(market->saveName()));
  EXPECT_EQ(service.requestsTo(QStringLiteral("/market/new")).last().queryValue(QStringLiteral("market_name")),
            QStringLiteral("Waco"));
  // The list gains its third row without being told to reload: it follows the table in which the
  // dialog stored the market.
  ASSERT_TRUE(waitUntil([&] { return view.list()->rowCount() == 3; }));

  // The created division is stored, and selected on its page once the dialog has closed.
  auto page = std::make_shared<DivisionDetailController>(orgServices());
  ASSERT_TRUE(waitUntil([&] { return page->selectedDivision.get().has_value(); }));
  const auto division = page->newDivisionDialog();
  division->onNameChanged(QStringLiteral("Hill Country"));
  service.once("POST", QStringLiteral("/division/new"), FakeResponse::json("{}", 500));
  EXPECT_FALSE(run(division->saveName()));
  EXPECT_EQ(division->state.errorText.get(), QStringLiteral("Failed to create new division"));
  service.once("POST", QStringLiteral("/division/new"),
               FakeResponse::json(divisionAnswer(70, IdentifierMethod::manual, false)));
  EXPECT_TRUE(run(division->saveName()));
  EXPECT_EQ(count(QStringLiteral("Division"), QStringLiteral("division_id = 70")), 1);
  // Saving and selecting are separate steps. The row is in the database by now, but the page keeps
  // its division until finish is called, which the test does by hand because no dialog is open to
  // close.
  EXPECT_NE(page->selectedDivision.get()->divisionId, 70);
  division->finish();
  EXPECT_EQ(page->selectedDivision.get()->divisionId, 70);
}

TEST_F(DivisionPageTest, NameFieldsStopAtTheirLimits) {
  const auto markets = std::make_shared<MarketController>(orgServices());
  const auto divisions = std::make_shared<DivisionDetailController>(orgServices());
  // The table holds functions rather than finished controllers, so that a dialog's controller is
  // made only when its turn comes. The numbers are the longest names allowed, 50 for markets and
  // 100 for divisions.
  const std::tuple<std::function<std::shared_ptr<NameDialogController>()>, QString, int> cases[] = {
      {[&] { return markets->newMarketDialog(); }, QStringLiteral("newMarketBody"), 50},
      {[&] { return divisions->newDivisionDialog(); }, QStringLiteral("newDivisionBody"), 100},
  };
  for (const auto& [dialogOf, bodyName, limit] : cases) {
    // Opening the dialog does not finish until the dialog closes, so it is started on its own and
    // the test goes on to look for the body.
    spawn(openNameDialog(dialogOf()));
    QWidget* body = waitForDialogBody(bodyName);
    ASSERT_NE(body, nullptr);
    auto* field = body->findChild<QLineEdit*>(QStringLiteral("nameField"));
    // Types five characters more than allowed, 55 and 105, one key at a time. Setting the text
    // from code would not show that typing stops at the limit.
    QTest::keyClicks(field, QString(limit + 5, QLatin1Char('n')));
    EXPECT_EQ(field->text().size(), limit);
    field->clear();
    // Enter with an empty field does nothing.
    QTest::keyClick(field, Qt::Key_Return);
    // Enter on an empty name must neither close the dialog nor send anything; the check at the end
    // confirms the latter for the market dialog.
    EXPECT_NE(openDialog(), nullptr);
    EXPECT_FALSE(confirmButtonOf(body)->isEnabled());
    dismissDialog(openDialog());
    // Closed once its opener has let its controller go: the next one takes its place.
    ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr && !locator().contains<NameDialogController>(); }));
  }
  EXPECT_TRUE(service.requestsTo(QStringLiteral("/market/new")).isEmpty());
}

}  // namespace
}  // namespace veltrix::test
