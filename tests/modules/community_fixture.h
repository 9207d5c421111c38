#pragma once
// A signed-out client over the loopback stand-in with a real database file,
// the outbox dispatcher (not started) and a shown main window for dialogs;
// routes are labels, so tests see where the pages lead.

#include <QWidget>

#include <memory>

#include "database/app_db.h"
#include "modules/common/community_common.h"
#include "navigation/navigator_host.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"
#include "support/shell_test_support.h"

namespace veltrix::test {

class CommunityPageTest : public SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The route table the client starts with: every path a label.
  virtual std::vector<LeRoute> routes();

  template <typename T>
  T run(QCoro::Task<T> task) {
    return runTask(std::move(task));
  }
  std::int64_t count(const QString& table, const QString& where = QStringLiteral("1"));
  QVariant currentArgument() const;
  // The services the organisation pages take: this client's.
  OrgServices orgServices() const;

  // Market 1 "Austin" (assigned), 2 "Dallas" (not assigned); community 10
  // "Oak Hill" in Austin with builder 100 "Acme" linked; builder 101 "Brick"
  // of Austin not linked; builder 200 of Dallas.
  void addOrganisation();
  void addDivision(std::int64_t id, std::int64_t padLength, std::int64_t linkedAccount);
  void addUser(std::int64_t id, const QString& first, const QString& last);
  void assign(std::int64_t id, std::int64_t communityId, std::int64_t entityId, AssignmentType type,
              AssignmentRole role);
  void addTeam(std::int64_t id, const QString& name, std::vector<std::pair<std::int64_t, AssignmentRole>> members);
  void addAlias(std::int64_t id, std::int64_t communityId, const QString& name);
  // A community of the Austin market, linked to the builder.
  void addCommunity(std::int64_t id, const QString& name, std::int64_t accountId);
  void addLot(const QString& id, std::int64_t communityId, const QString& identifier, bool completed = false);

  std::shared_ptr<db::AppDb> db;
  std::shared_ptr<OutgoingDispatcher> dispatcher;
  QWidget window;
};

// The pages of routes() as a global admin sees them in the client's window:
// the organisation and division 1 stored, the window in front at desktop
// size, dialogs left open closed after each test.
class HostedPagesTest : public CommunityPageTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Rows a test adds before the window opens.
  virtual void addRowsBeforeTheWindow() {}

  std::unique_ptr<NavigatorHost> host;
};

// The open dialog's panel, or nullptr.
QWidget* openDialog();
// Waits for a dialog whose body has the object name.
QWidget* waitForDialogBody(const QString& objectName);

}  // namespace veltrix::test
