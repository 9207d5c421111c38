#include "community_fixture.h"

#include "core/service_locator.h"
#include "widgets/screen.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix::test {

namespace {
Timestamp epoch() { return Timestamp::fromUnixSeconds(0, true); }
template <typename C>
C stamped(C c) {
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
  db = std::make_shared<db::AppDb>([path] { return path; });
  locator().add<db::AppDb>(db);
  startClient(labelRoutes({QStringLiteral("/login"), QStringLiteral("/loading"), QStringLiteral("/lots"), QStringLiteral("/lots/detail"),
                           QStringLiteral("/community"), QStringLiteral("/community/detail"),
                           QStringLiteral("/accounts/detail"), QStringLiteral("/division"), QStringLiteral("/job-site-trigger")}));
  dispatcher = std::make_shared<OutgoingDispatcher>(*db, state->isOnline);
  locator().add<OutgoingDispatcher>(dispatcher);
  window.resize(1200, 800);
  window.show();
  setRootWindow(&window);
}

void CommunityPageTest::TearDown() {
  for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
  waitUntil([] { return openDialogPanels().isEmpty(); });
  setRootWindow(nullptr);
  dispatcher.reset();
  SessionTest::TearDown();
  db.reset();
}

std::int64_t CommunityPageTest::count(const QString& table, const QString& where) {
  return run(db->run<std::int64_t>([=](db::DbContext& c) {
    std::int64_t n = 0;
    c.forEachRow(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), {},
                 [&n](const db::ResultRow& r) { n = r.intAt(0); });
    return n;
  }));
}

QVariant CommunityPageTest::currentArgument() const {
  const auto* entry = navigation->currentEntry();
  return entry ? entry->arguments : QVariant();
}

void CommunityPageTest::addOrganisation() {
  for (const auto& [id, name, assigned] : {std::tuple<std::int64_t, const char*, bool>{1, "Austin", true},
                                           {2, "Dallas", false}}) {
    db::MarketCompanion m;
    m.marketId = id;
    m.marketName = QString::fromUtf8(name);
    m.isUserAssigned = assigned;
    run(db->market().insert(stamped(m)));
  }
  db::CommunityCompanion c;
  c.communityId = 10;
  c.marketId = 1;
  c.communityName = QStringLiteral("Oak Hill");
  c.communityCity = QStringLiteral("Austin");
  run(db->community().insert(stamped(c)));
  for (const auto& [id, market, name] : {std::tuple<std::int64_t, std::int64_t, const char*>{100, 1, "Acme"},
                                         {101, 1, "Brick"}, {200, 2, "Dallas Homes"}}) {
    db::AccountCompanion a;
    a.accountId = id;
    a.marketId = market;
    a.accountName = QString::fromUtf8(name);
    run(db->account().insert(stamped(a)));
  }
  db::CommunityAccountCompanion link;
  link.communityAccountId = 1;
  link.communityId = 10;
  link.accountId = 100;
  run(db->communityAccount().insert(stamped(link)));
}

void CommunityPageTest::addDivision(std::int64_t id, std::int64_t padLength, std::int64_t linkedAccount) {
  db::DivisionCompanion d;
  d.divisionId = id;
  d.divisionName = QStringLiteral("Division %1").arg(id);
  d.defaultIdentifierMethod = IdentifierMethod::lotBlock;
  d.lotGridConfig = LotGridConfig();
  d.defaultLotPadLength = padLength;
  d.statusOverdueDays = 14;
  d.isUserAssigned = true;
  run(db->division().insert(stamped(d)));
  db::DivisionAccountConfigCompanion link;
  link.divisionAccountConfigId = id;
  link.divisionId = id;
  link.accountId = linkedAccount;
  link.divisionAccountName = QStringLiteral("link");
  run(db->divisionAccountConfig().insert(stamped(link)));
}

void CommunityPageTest::addUser(std::int64_t id, const QString& first, const QString& last) {
  db::UserCompanion u;
  u.userId = id;
  u.userType = UserType::internal;
  u.username = QStringLiteral("user%1").arg(id);
  u.email = QStringLiteral("user%1@example.com").arg(id);
  u.firstName = first;
  u.lastName = last;
  u.fullName = first + QLatin1Char(' ') + last;
  u.isEnabled = true;
  run(db->user().insertOnConflictUpdate(u));
}

void CommunityPageTest::assign(std::int64_t id, std::int64_t communityId, std::int64_t entityId, AssignmentType type,
                               AssignmentRole role) {
  db::CommunityAssignmentCompanion a;
  a.communityAssignmentId = id;
  a.communityId = communityId;
  a.assignedEntityId = entityId;
  a.assignmentType = type;
  a.assignmentRole = role;
  run(db->communityAssignment().insert(stamped(a)));
}

void CommunityPageTest::addTeam(std::int64_t id, const QString& name,
                                std::vector<std::pair<std::int64_t, AssignmentRole>> members) {
  db::TeamCompanion t;
  t.teamId = id;
  t.divisionId = 1;
  t.marketId = 1;
  t.teamName = name;
  run(db->team().insert(stamped(t)));
  for (const auto& [user, role] : members) {
    db::TeamUserCompanion m;
    m.teamUserId = id * 100 + user;
    m.teamId = id;
    m.userId = user;
    m.assignmentRole = role;
    run(db->teamUser().insert(stamped(m)));
  }
}

void CommunityPageTest::addAlias(std::int64_t id, std::int64_t communityId, const QString& name) {
  db::CommunityAliasCompanion a;
  a.communityAliasId = id;
  a.communityId = communityId;
  a.aliasName = name;
  run(db->communityAlias().insert(stamped(a)));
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
    found = panel ? panel->findChild<QWidget*>(objectName) : nullptr;
    return found != nullptr;
  });
  return found;
}

}  // namespace veltrix::test

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

namespace veltrix::test {

QStringList unnamedControls(QWidget* root) {
  QStringList unnamed;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root)) continue;
    // Parts of a grid or a field are named by their owner.
    if (qobject_cast<QHeaderView*>(w) || qobject_cast<QLineEdit*>(w->parentWidget())) continue;
    QString name = w->accessibleName();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      if (name.isEmpty()) name = button->text();
    } else if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractItemView*>(w)) {
      continue;
    }
    // Fields inside a combo box or a spin box are named by their owner.
    if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget())) continue;
    if (name.trimmed().isEmpty()) unnamed << QStringLiteral("%1 %2").arg(w->metaObject()->className(), w->objectName());
  }
  return unnamed;
}

}  // namespace veltrix::test
