/*
 * Builds the client that the community page tests run against and fills its database. SetUp
 * extends the session fixture: it opens a database on a temporary file, starts the client, then
 * creates the dispatcher and registers it with the service locator. The add helpers insert rows
 * through the shared db and wait for each insert in run, so a row is stored when the call returns.
 * Callers choose most ids and must store parents before the rows that refer to them. TearDown
 * closes dialogs first and drops the fixture's hold on the database last.
 */
#include "community_fixture.h"

#include "core/service_locator.h"
#include "core/settings_store.h"
#include "support/test_rows.h"
#include "support/user_input.h"
#include "widgets/screen.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix::test {

namespace {
Timestamp epoch() { return Timestamp::fromUnixSeconds(0, true); }
template <typename C>
C withStamps(C c) {
  // Overwrites just the stamps, so the other values a row builder filled in are kept. The fixed
  // time and user make stored rows the same on each run.
  c.createdAt = epoch();
  c.createdBy = 1;
  c.updatedAt = epoch();
  c.updatedBy = 1;
  return c;
}
}  // namespace

void CommunityPageTest::SetUp() {
  SessionTest::SetUp();
  const QString path = tempFile(QStringLiteral("client.db"));
  // The lambda copies the path, because the local variable ends with SetUp while the database may
  // still call it.
  db = std::make_shared<db::AppDb>([path] { return path; });
  locator().add<db::AppDb>(db);
  startClient(routes());
  // The pages are read as the program draws them, whatever an earlier test left.
  GlobalTheme::setThemeMode(ThemeMode::dark);
  GlobalTheme::applyToApplication();
  // Needs the database and the client's online flag, so it follows startClient.
  dispatcher = std::make_shared<OutgoingDispatcher>(*db, state->isOnline);
  locator().add<OutgoingDispatcher>(dispatcher);
  window.resize(1200, 800);
  window.show();
  setRootWindow(&window);
}

std::vector<LeRoute> CommunityPageTest::routes() {
  return labelRoutes({QStringLiteral("/login"), QStringLiteral("/loading"), QStringLiteral("/lots"),
                      QStringLiteral("/lots/detail"), QStringLiteral("/community"), QStringLiteral("/community/detail"),
                      QStringLiteral("/accounts/detail"), QStringLiteral("/division"),
                      QStringLiteral("/job-site-trigger")});
}

void CommunityPageTest::TearDown() {
  for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
  // The panels must be gone before the root window is cleared and the services behind them are
  // released.
  waitUntil([] { return openDialogPanels().isEmpty(); });
  setRootWindow(nullptr);
  // Built on *db, so it is released before the database.
  dispatcher.reset();
  SessionTest::TearDown();
  db.reset();
}

void HostedPagesTest::SetUp() {
  CommunityPageTest::SetUp();
  // The navigator host made below takes this window's place as root window.
  window.hide();
  auth->roles.set({UserRole::globalAdmin});
  addOrganisation();
  addDivision(1, 3, 100);
  // Runs before the host exists, so a subclass's rows are stored by the time the pages are built.
  addRowsBeforeTheWindow();
  host = std::make_unique<NavigatorHost>(*navigation);
  host->resize(1300, 850);
  setRootWindow(host.get());
  ASSERT_TRUE(showActive(host.get()));
}

void HostedPagesTest::TearDown() {
  for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
  waitUntil([] { return openDialogPanels().isEmpty(); });
  setRootWindow(nullptr);
  // The host was built on the client's navigation, so it goes before the base class ends the
  // session.
  host.reset();
  CommunityPageTest::TearDown();
}

OrgServices CommunityPageTest::orgServices() const { return {*db, *api, *dispatcher, getStorageInstance()}; }

std::int64_t CommunityPageTest::count(const QString& table, const QString& where) {
  return run(db->run<std::int64_t>([=](db::DbContext& c) {
    std::int64_t n = 0;
    // Table and condition are pasted in as SQL text, not bound, so values need their own quotes.
    // The default condition "1" counts the whole table.
    c.forEachRow(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), {},
                 [&n](const db::ResultRow& r) { n = r.intAt(0); });
    return n;
  }));
}

QVariant CommunityPageTest::currentArgument() const {
  const auto* entry = navigation->currentEntry();
  // Without a current entry the result is an invalid QVariant, which toLongLong reads as 0.
  return entry ? entry->arguments : QVariant();
}

void CommunityPageTest::addOrganisation() {
  for (const auto& [id, name, assigned] :
       {std::tuple<std::int64_t, const char*, bool>{1, "Austin", true}, {2, "Dallas", false}}) {
    run(db->market().insert(withStamps(db::testing::rows::market(id, QString::fromUtf8(name), assigned))));
  }
  db::CommunityCompanion c = db::testing::rows::community(10, 1, QStringLiteral("Oak Hill"));
  c.communityCity = QStringLiteral("Austin");
  run(db->community().insert(withStamps(c)));
  for (const auto& [id, market, name] : {std::tuple<std::int64_t, std::int64_t, const char*>{100, 1, "Acme"},
                                         {101, 1, "Brick"},
                                         {200, 2, "Dallas Homes"}}) {
    run(db->account().insert(withStamps(db::testing::rows::account(id, market, QString::fromUtf8(name)))));
  }
  db::CommunityAccountCompanion link;
  // addCommunity numbers its link after the community, so a community with id 1 would reuse this
  // link's id.
  link.communityAccountId = 1;
  link.communityId = 10;
  link.accountId = 100;
  run(db->communityAccount().insert(withStamps(link)));
}

void CommunityPageTest::addCommunity(std::int64_t id, const QString& name, std::int64_t accountId) {
  run(db->community().insert(withStamps(db::testing::rows::community(id, 1, name))));
  db::CommunityAccountCompanion link;
  link.communityAccountId = id;
  link.communityId = id;
  link.accountId = accountId;
  run(db->communityAccount().insert(withStamps(link)));
}

void CommunityPageTest::addDivision(std::int64_t id, std::int64_t padLength, std::int64_t linkedAccount) {
  db::DivisionCompanion d = db::testing::rows::division(id, QStringLiteral("Division %1").arg(id));
  d.defaultLotPadLength = padLength;
  run(db->division().insert(withStamps(d)));
  db::DivisionAccountConfigCompanion link;
  link.divisionAccountConfigId = id;
  link.divisionId = id;
  link.accountId = linkedAccount;
  link.divisionAccountName = QStringLiteral("link");
  run(db->divisionAccountConfig().insert(withStamps(link)));
}

void CommunityPageTest::addUser(std::int64_t id, const QString& first, const QString& last) {
  // An id that is already stored is updated instead of refused.
  run(db->user().insertOnConflictUpdate(db::testing::rows::user(id, first, last)));
}

void CommunityPageTest::assign(std::int64_t id, std::int64_t communityId, std::int64_t entityId, AssignmentType type,
                               AssignmentRole role) {
  run(db->communityAssignment().insert(
      withStamps(db::testing::rows::assignment(id, communityId, entityId, type, role))));
}

void CommunityPageTest::addTeam(std::int64_t id, const QString& name,
                                std::vector<std::pair<std::int64_t, AssignmentRole>> members) {
  run(db->team().insert(withStamps(db::testing::rows::team(id, 1, 1, name))));
  for (const auto& [user, role] : members) {
    // The membership id is derived: team 4 with user 201 gives 601. Team 5 with user 101 would
    // give 601 too, so choose ids that keep the sums apart.
    run(db->teamUser().insert(withStamps(db::testing::rows::teamUser(id * 100 + user, id, user, role))));
  }
}

void CommunityPageTest::addAlias(std::int64_t id, std::int64_t communityId, const QString& name) {
  run(db->communityAlias().insert(withStamps(db::testing::rows::alias(id, communityId, name))));
}

void CommunityPageTest::addLot(const QString& id, std::int64_t communityId, const QString& identifier, bool completed) {
  db::JobSiteCompanion lot;
  lot.jobSiteIdExternal = id;
  lot.communityId = communityId;
  lot.accountId = 100;
  lot.identifier = identifier;
  lot.identifierMethod = IdentifierMethod::manual;
  lot.createdAt = epoch();
  lot.updatedAt = epoch();
  // A lot counts as completed by having this time at all; the epoch serves as well as a later one.
  if (completed) lot.jobSiteCompletedAt = epoch();
  run(db->jobSite().insert(lot));
}

QWidget* openDialog() {
  const auto panels = openDialogPanels();
  return panels.isEmpty() ? nullptr : panels.last();
}

QWidget* waitForDialogBody(const QString& objectName) {
  QWidget* found = nullptr;
  waitUntil([&] {
    QWidget* panel = openDialog();
    // Searches the last open panel's descendants afresh on each poll, since the dialog may appear
    // late. The result stays nullptr if the wait runs out.
    found = panel ? panel->findChild<QWidget*>(objectName) : nullptr;
    return found != nullptr;
  });
  return found;
}

}  // namespace veltrix::test
