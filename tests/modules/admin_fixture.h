/*
 * Seeds a client database with linked rows and holds the steps that page tests share: choosing a
 * list row by mouse or keys, and checking the Tab order. SetUp registers one AppDb in the service
 * locator and keeps a pointer to it, so the pages and the add helpers work on the same database.
 * Each add helper builds a row and runs its write to the end through run(), so the row is stored
 * when the helper returns. Rows refer to each other by plain ids that the test picks.
 */
#pragma once
// A signed-out client over the stand-in service with a real database file,
// for the pages of users, teams and the dashboard.

#include <QAbstractItemView>
#include <QList>
#include <QSize>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/service_locator.h"
#include "database/app_db.h"
#include "support/accessibility_check.h"
#include "support/layout_check.h"
#include "support/shell_test_support.h"
#include "support/test_rows.h"
#include "support/user_input.h"
#include "widgets/detail_page.h"
#include "widgets/small_controls.h"

namespace veltrix::test {

// How the user of a page chooses a row of its list, and the window's size:
// the table of the walks over a page with a row chosen.
enum class ChosenBy { click, keys };
struct RowChoice {
  ChosenBy by;
  QSize size;
};
// Both ways of choosing at both sizes. A new way or size needs a row for each pairing to keep the
// table complete.
inline const RowChoice kRowChoices[] = {{ChosenBy::click, {1440, 900}},
                                        {ChosenBy::keys, {1440, 900}},
                                        {ChosenBy::click, {900, 700}},
                                        {ChosenBy::keys, {900, 700}}};
// googletest wants parameter names that are unique and free of spaces and punctuation, hence "At"
// and "x" as separators: keys at 900 by 700 gives "ByKeysAt900x700".
inline std::string rowChoiceName(const ::testing::TestParamInfo<RowChoice>& info) {
  return std::string(info.param.by == ChosenBy::click ? "Clicked" : "ByKeys") + "At" +
         std::to_string(info.param.size.width()) + "x" + std::to_string(info.param.size.height());
}

// Does not check the row itself, so the caller must pass one the model has.
inline void chooseRow(QAbstractItemView* list, int row, ChosenBy by) {
  if (by == ChosenBy::click) {
    clickOnItem(list, list->model()->index(row, 0));
  } else {
    chooseRowByKeys(list, row);
  }
}

// Shows the page's window active and, once the page lists the row `findRow`
// looks for and is laid out, chooses that row of `list` the way `by` says.
inline void showAndChooseRow(QWidget* window, QAbstractItemView* list, const std::function<int()>& findRow,
                             ChosenBy by) {
  // A failed ASSERT leaves only this helper, not the test that called it; a caller that must stop
  // has to check HasFatalFailure().
  ASSERT_TRUE(showActive(window));
  // Asked once, after the window is up, so findRow has to do its own waiting for a row that loads
  // late. A negative result means the row was not found.
  const int row = findRow();
  ASSERT_GE(row, 0);
  // A click needs the row's final position, so the layout comes to rest first.
  ASSERT_TRUE(settleLayouts());
  chooseRow(list, row, by);
}

// Tab from the page's first control (`first`, the header's) goes through
// the page as it is drawn and ends on the footer's Cancel and Save.
inline void expectTabFollowsDrawnOrder(DetailPage* page, QWidget* first) {
  EXPECT_THAT(tabOrderFaults(page), ::testing::IsEmpty());
  const QList<QWidget*> stops = tabStopsInOrder(page);
  QStringList walked;
  for (QWidget* stop : stops) {
    // Builds labels such as "Save/QPushButton" for the failure messages only; a stop with no
    // accessible interface keeps an empty name before the slash.
    const QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stop);
    walked << (face ? face->text(QAccessible::Name) : QString()) + u'/' + stop->metaObject()->className();
  }
  const std::string walk = walked.join(QStringLiteral(", ")).toStdString();
  // The first control, Cancel and Save make three. This also guards front() and mid() below
  // against a list too short for them.
  ASSERT_GE(stops.size(), 3) << walk;
  EXPECT_EQ(stops.front(), first) << walk;
  // With 5 stops, mid(3) yields the last two, which must be Cancel and then Save.
  EXPECT_EQ(stops.mid(stops.size() - 2), (QList<QWidget*>{page->cancelButton(), page->saveButton()})) << walk;
}

class AdminPageTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    const QString path = tempFile(QStringLiteral("veltrix.db"));
    // The locator holds the database; db is only a borrowed pointer to what it registered.
    db = &locator().add<db::AppDb>(std::make_shared<db::AppDb>([path] { return path; }));
  }

  template <typename T>
  T run(QCoro::Task<T> task) {
    // A QCoro task can be moved but not copied.
    return runTask(std::move(task));
  }
  // Fixed times and user keep seeded rows the same from run to run. It fits only companions that
  // have all four fields.
  template <typename Companion>
  static Companion stamped(Companion c) {
    c.createdAt = Timestamp::fromUnixSeconds(1'700'000'000);
    c.createdBy = 1;
    c.updatedAt = Timestamp::fromUnixSeconds(1'700'000'000);
    c.updatedBy = 1;
    return c;
  }
  void addMarket(std::int64_t id, const QString& name, bool assigned = true) {
    run(db->market().insertOnConflictUpdate(stamped(db::testing::rows::market(id, name, assigned))));
  }
  void addDivision(std::int64_t id, const QString& name, bool assigned = true) {
    run(db->division().insertOnConflictUpdate(stamped(db::testing::rows::division(id, name, assigned))));
  }
  // The first id is the link row's own: (2, 1, 2) is link 2, joining division 1 to market 2.
  void addDivisionMarket(std::int64_t id, std::int64_t divisionId, std::int64_t marketId) {
    run(db->divisionMarket().insertOnConflictUpdate(
        stamped(db::testing::rows::divisionMarket(id, divisionId, marketId))));
  }
  void addAccount(std::int64_t id, std::int64_t marketId, const QString& name) {
    run(db->account().insertOnConflictUpdate(stamped(db::testing::rows::account(id, marketId, name))));
  }
  void addCommunity(std::int64_t id, std::int64_t marketId, const QString& name) {
    run(db->community().insertOnConflictUpdate(stamped(db::testing::rows::community(id, marketId, name))));
  }
  // The one id serves as both external id and identifier. This uses a plain insert, unlike the
  // other helpers, so give each lot a fresh id.
  void addLot(const QString& id, std::int64_t communityId, std::int64_t accountId, FoundationStatus foundation,
              FramingStatus framing = FramingStatus::none, DrywallStatus drywall = DrywallStatus::none) {
    db::JobSiteCompanion c;
    c.jobSiteIdExternal = id;
    c.communityId = communityId;
    c.accountId = accountId;
    c.identifier = id;
    c.identifierMethod = IdentifierMethod::manual;
    c.foundationStatus = foundation;
    c.framingStatus = framing;
    c.mechanicalStatus = MechanicalStatus::none;
    c.drywallStatus = drywall;
    c.createdAt = Timestamp::fromUnixSeconds(1'700'000'000);
    c.updatedAt = Timestamp::fromUnixSeconds(1'700'000'000);
    run(db->jobSite().insert(c));
  }
  void addUser(std::int64_t id, const QString& first, const QString& last, UserType type = UserType::internal) {
    // Stored as the row builder makes it, without stamped().
    run(db->user().insertOnConflictUpdate(db::testing::rows::user(id, first, last, type)));
  }
  void addTeam(std::int64_t id, std::int64_t division, std::int64_t market, const QString& name) {
    run(db->team().insertOnConflictUpdate(stamped(db::testing::rows::team(id, division, market, name))));
  }
  void addTeamUser(std::int64_t id, std::int64_t team, std::int64_t user) {
    run(db->teamUser().insertOnConflictUpdate(stamped(db::testing::rows::teamUser(id, team, user))));
  }

  db::AppDb* db = nullptr;
};

}  // namespace veltrix::test
