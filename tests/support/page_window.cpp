/*
 * Puts a page in a window beside a blank rail and checks its layout at two sizes in two looks.
 * expectTheLongestNamesReadWhole switches the application's theme, resizes the given window, waits
 * for the page to settle and only then reads it. nameOfLength makes long names to fill a page
 * with.
 */
#include "support/page_window.h"

#include <QDir>
#include <QHBoxLayout>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/layout_check.h"
#include "support/test_support.h"
#include "widgets/theme.h"

namespace veltrix::test {

namespace {

// The desktop frame's extended rail and its divider beside a page.
constexpr int kRailAndDivider = 245;

// Less the rail's 245, the page itself gets 1195 and 655 pixels of width.
const QSize kDesktop(1440, 900);
const QSize kSmallLaptop(900, 700);

}  // namespace

PageWindow::PageWindow(QWidget* page, QSize size) : window_(std::make_unique<QWidget>()) {
  window_->setObjectName(QStringLiteral("pageWindow"));
  auto* row = new QHBoxLayout(window_.get());
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* rail = new QWidget(window_.get());
  rail->setObjectName(QStringLiteral("railStandIn"));
  rail->setFixedWidth(kRailAndDivider);
  row->addWidget(rail);
  row->addWidget(page, 1);
  window_->resize(size);
  window_->show();
}

// Defined here because the header only forward-declares QWidget, and the unique_ptr needs the
// whole type to delete it.
PageWindow::~PageWindow() = default;

void PageWindow::resize(QSize size) { window_->resize(size); }

void savePictureIfAsked(QWidget* window, const QString& name) {
  const QString folder = qEnvironmentVariable("VELTRIX_SHOTS_DIR");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  window->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

// For "Oak Team" and 20, the loop stops at "Oak Team Hill Country" (21), the cut keeps 16
// characters and " Oak" completes it: "Oak Team Hill Co Oak". With 18 the cut ends on a space,
// which becomes an x so that no two spaces meet: "Oak Team Hillx Oak". The length must exceed that
// of the first word and its space.
QString nameOfLength(const QString& start, int length) {
  static const QStringList words = {QStringLiteral("Hill"),    QStringLiteral("Country"),  QStringLiteral("Ridge"),
                                    QStringLiteral("Meadows"), QStringLiteral("Crossing"), QStringLiteral("Lakeside")};
  // It ends as it starts, so that its end too tells it apart from another's.
  const QString end = u' ' + start.section(u' ', 0, 0);
  QString name = start;
  for (int i = 0; name.size() < length; ++i) name += u' ' + words[i % words.size()];
  name.truncate(length - end.size());
  if (name.endsWith(u' ')) name[name.size() - 1] = u'x';
  return name + end;
}

void expectTheLongestNamesReadWhole(PageWindow& shown, const QString& pictureName, const QStringList& names,
                                    const LongestNamesCheck& also) {
  for (const ThemeMode look : {ThemeMode::light, ThemeMode::dark}) {
    GlobalTheme::setThemeMode(look);
    GlobalTheme::applyToApplication();
    const QString lookName = look == ThemeMode::light ? QStringLiteral("light") : QStringLiteral("dark");
    for (const QSize size : {kDesktop, kSmallLaptop}) {
      SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " " << lookName.toStdString());
      shown.resize(size);
      if (also.ready) ASSERT_TRUE(waitUntil(also.ready));
      ASSERT_TRUE(settleForAPicture());
      // The layout gives the window a minimum size, so a page too wide for the laptop keeps the
      // window larger than asked and fails here.
      EXPECT_EQ(shown.window()->size(), size);
      EXPECT_THAT(layoutFaults(shown.window(), {.contrast = false, .reachAndWholeText = true, .names = names}),
                  ::testing::IsEmpty());
      savePictureIfAsked(
          shown.window(),
          QStringLiteral("%1-%2x%3-%4").arg(pictureName).arg(size.width()).arg(size.height()).arg(lookName));
      if (also.alsoCheck) also.alsoCheck();
    }
  }
  GlobalTheme::setThemeMode(ThemeMode::dark);
}

}  // namespace veltrix::test
