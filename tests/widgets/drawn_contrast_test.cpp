// Marks the theme's sheet draws on controls stand out from what they are
// drawn on in both looks (WCAG's 3:1 for control outlines), read from the
// drawn pixels of small stand-ins named as the pages name them.

#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

#include "support/layout_check.h"
#include "support/look_probes.h"

namespace veltrix::test {
namespace {

// Compared with GE below, so a mark at exactly 3.0 passes.
constexpr double kGraphicContrast = 3.0;

// A widget and the area of it where the mark is drawn, read once shown.
using DrawnMark = std::function<std::pair<QWidget*, QRect>()>;

// The work comes in two steps: build runs before the window is shown, and the DrawnMark it returns
// runs once layouts have settled, because positions and sizes are not final until then.
struct Mark {
  const char* what;
  // Builds the stand-in into the window.
  std::function<DrawnMark(QWidget* window)> build;
};

DrawnMark uncheckedRadio(QWidget* window) {
  auto* chooser = new QWidget(window);
  chooser->setObjectName(QStringLiteral("identifierChooser"));
  window->layout()->addWidget(chooser);
  auto* column = new QVBoxLayout(chooser);
  auto* radio = new QRadioButton(QStringLiteral("Address"), chooser);
  column->addWidget(radio);
  return [radio] {
    QStyleOptionButton option;
    // Takes the radio's current rect, state and palette, so the style places the circle for the
    // size the layout gave it. The captured pointer is good only while the window lives.
    option.initFrom(radio);
    return std::pair{static_cast<QWidget*>(radio),
                     radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio)};
  };
}

QTableView* tableWith(QWidget* window, const QString& name, int rows, bool checkable) {
  // The window owns the model, since setModel() does not take ownership.
  auto* model = new QStandardItemModel(rows, 1, window);
  for (int row = 0; row < rows; ++row) {
    auto* item = new QStandardItem(QStringLiteral("Row %1").arg(row));
    // Making an item checkable also gives it an unchecked state, so the box is drawn empty without
    // a call to setCheckState().
    item->setCheckable(checkable);
    model->setItem(row, 0, item);
  }
  auto* table = new QTableView(window);
  table->setObjectName(name);
  table->setModel(model);
  table->horizontalHeader()->setStretchLastSection(true);
  window->layout()->addWidget(table);
  return table;
}

DrawnMark uncheckedColumnBox(QWidget* window) {
  QTableView* view = tableWith(window, QStringLiteral("columnConfigTable"), 1, true);
  return [view] {
    QStyleOptionViewItem option;
    option.initFrom(view);
    // Replaces the whole table's rect from initFrom() with the first cell's. visualRect() answers
    // in viewport coordinates, which is why the viewport is returned with the area.
    option.rect = view->visualRect(view->model()->index(0, 0));
    // Without this feature the style reserves no room for a check box and has no place for it to
    // report.
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    // Two pixels more on each side take in the cell's background around the outline.
    return std::pair{view->viewport(), box.adjusted(-2, -2, 2, 2)};
  };
}

DrawnMark triggerScrollBar(QWidget* window) {
  // 200 rows cannot fit a window 240 pixels high, so the bar is shown.
  QScrollBar* bar = tableWith(window, QStringLiteral("triggerTable"), 200, false)->verticalScrollBar();
  return [bar] { return std::pair{static_cast<QWidget*>(bar), bar->rect()}; };
}

const Mark kMarks[] = {
    {"identifier chooser's unchecked radio circle", uncheckedRadio},
    {"column configuration's unchecked box", uncheckedColumnBox},
    {"trigger table's scroll bar", triggerScrollBar},
};

class DrawnContrast : public ::testing::TestWithParam<ThemeMode> {
 protected:
  void TearDown() override { applyLook(ThemeMode::dark); }
};

TEST_P(DrawnContrast, ControlMarksStandOut) {
  applyLook(GetParam());
  for (const Mark& mark : kMarks) {
    QWidget window;
    // Must come before build(), as the builders add their widgets through window->layout().
    new QVBoxLayout(&window);
    window.setAutoFillBackground(true);
    const DrawnMark drawn = mark.build(&window);
    window.resize(320, 240);
    window.show();
    ASSERT_TRUE(settleLayouts());
    const auto [widget, area] = drawn();
    EXPECT_GE(strongestContrast(widget, area), kGraphicContrast) << mark.what;
  }
}

INSTANTIATE_TEST_SUITE_P(BothLooks, DrawnContrast, ::testing::Values(ThemeMode::light, ThemeMode::dark),
                         [](const auto& info) { return info.param == ThemeMode::light ? "light" : "dark"; });

}  // namespace
}  // namespace veltrix::test
