// The lot grid's community menu over a real database file: "New lot" opens
// the creation dialog and the grid scrolls to the lot it stored, a range
// creates its lots without a scroll, and "Community detail" opens the
// community's page.

#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "community_fixture.h"
#include "core/service_locator.h"
#include "modules/lotgrid/lot_grid_controller.h"
#include "modules/lotgrid/lot_grid_table.h"
#include "modules/lotgrid/lot_grid_view.h"
#include "modules/lotgrid/popover.h"

namespace veltrix::test {
namespace {

constexpr int kExistingLots = 60;
constexpr std::int64_t kCommunity = 10;

struct MenuCase {
  const char* name;
  int entry;
  // The dialog's fields and what is typed in them (Enter after the last).
  std::vector<std::pair<const char*, const char*>> fields;
  int lotsAfter;
  // The identifier of the lot the grid scrolls to; empty: no scroll.
  const char* scrollsTo;
  // The page opened afterwards; none: the grid stays.
  const char* path;
};

class LotGridCreateTest : public CommunityPageTest, public ::testing::WithParamInterface<MenuCase> {
 protected:
  void SetUp() override {
    CommunityPageTest::SetUp();
    addOrganisation();
    // Enough lots that the end of the group lies far below the first screen.
    for (int n = 1; n <= kExistingLots; ++n) {
      addLot(QStringLiteral("L%1").arg(n), kCommunity, QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')));
    }
    state->setCommunityQuery(kCommunity, QStringLiteral("Oak Hill"));
    controller = std::make_shared<LotGridController>(LotGridServices{*db, *store, *state, nullptr, dispatcher.get()});
    view = new LotGridView(controller, &window);
    view->resize(window.size());
    view->show();
    ASSERT_TRUE(waitUntil([&] { return controller->status() == LotGridStatus::data; }));
  }
  void TearDown() override {
    delete view;
    controller.reset();
    CommunityPageTest::TearDown();
  }

  // Presses the community's menu button on its name strip.
  QListWidget* openCommunityMenu() {
    auto* ids = view->table()->identifierView();
    int title = -1;
    for (int row = 0; row < view->model().rowCount() && title < 0; ++row) {
      if (view->model().line(row).kind == GridLine::Kind::groupTitle) title = row;
    }
    const QRect strip = ids->visualRect(view->model().index(title, 0));
    // The button stands at the right end of the strip.
    QTest::mouseClick(ids->viewport(), Qt::LeftButton, {}, QPoint(strip.right() - 20, strip.top() + 28));
    return view->findChild<QListWidget*>(QStringLiteral("communityMenu"));
  }
  std::size_t lotCount() const { return controller->groups().rows ? controller->groups().rows->size() : 0; }
  std::optional<QString> lotWithIdentifier(const QString& identifier) const {
    for (const auto& row : *controller->groups().rows) {
      if (row.identifier == identifier) return row.jobSiteIdExternal;
    }
    return std::nullopt;
  }

  std::shared_ptr<LotGridController> controller;
  LotGridView* view = nullptr;
};

TEST_P(LotGridCreateTest, CommunityMenuEntries) {
  const MenuCase& c = GetParam();
  const QString before = currentPath();
  QListWidget* menu = openCommunityMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->count(), 3);
  menu->setFocus();
  menu->setCurrentRow(c.entry);
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_TRUE(waitUntil([&] { return view->popover() == nullptr; }));

  if (!c.fields.empty()) {
    QWidget* body = waitForDialogBody(QStringLiteral("lotCreateBody"));
    ASSERT_NE(body, nullptr);
    QLineEdit* last = nullptr;
    for (const auto& [field, text] : c.fields) {
      last = body->findChild<QLineEdit*>(QString::fromUtf8(field));
      ASSERT_NE(last, nullptr) << field;
      QTest::keyClicks(last, QString::fromUtf8(text));
    }
    QTest::keyClick(last, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return openDialog() == nullptr && lotCount() == std::size_t(c.lotsAfter); }));
  }
  EXPECT_EQ(count(QStringLiteral("JobSite")), c.lotsAfter);

  QScrollBar* scroll = view->table()->verticalScrollBar();
  if (*c.scrollsTo) {
    const auto created = lotWithIdentifier(QString::fromUtf8(c.scrollsTo));
    ASSERT_TRUE(created);
    ASSERT_TRUE(controller->groups().jobOffsets.contains(*created));
    // The lot comes to rest a little below the top, or the grid at its end.
    const int expected = std::min(scroll->maximum(), int(std::max(0.0, controller->groups().jobOffsets[*created] - 80)));
    ASSERT_GT(expected, 0);
    EXPECT_TRUE(waitUntil([&] { return scroll->value() == expected; })) << scroll->value() << " " << expected;
  } else {
    EXPECT_FALSE(controller->scrollToJobSiteId.has_value());
    EXPECT_EQ(scroll->value(), 0);
  }
  if (c.path) {
    EXPECT_EQ(currentPath(), QString::fromUtf8(c.path));
    EXPECT_EQ(currentArgument().toLongLong(), kCommunity);
  } else {
    EXPECT_EQ(currentPath(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LotGridCreateTest,
    ::testing::Values(MenuCase{"NewLot", 0, {{"Lot", "99"}}, kExistingLots + 1, "0099", nullptr},
                      MenuCase{"Range", 1, {{"Lot start", "61"}, {"Lot end", "62"}}, kExistingLots + 2, "", nullptr},
                      MenuCase{"CommunityDetail", 2, {}, kExistingLots, "", "/community/detail"}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrix::test
