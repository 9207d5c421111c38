// The page frame components with real widgets, offscreen.

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <utility>

#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "support/app_state_scope.h"
#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/card_section.h"
#include "widgets/content_frame.h"
#include "widgets/detail_body.h"
#include "widgets/detail_row.h"
#include "widgets/edit_footer.h"
#include "widgets/editable_text_field.h"
#include "widgets/screen.h"
#include "widgets/scroll_behavior.h"
#include "widgets/slide_right_route.h"
#include "widgets/small_controls.h"

namespace veltrix {
namespace {

// The two measures can disagree on one size. The screen class goes by the shorter side and the
// layout by the width alone: 1200x700 has a shorter side of 700, so it is a tablet screen, while
// its width of 1200 gives the desktop layout.
TEST(ScreenMeasures, ShorterSideForScreenAndWidthForLayouts) {
  struct Case {
    QSize size;
    // In each row exactly one of the three flags is true, so a size that fell into two classes, or
    // into none, would fail here.
    bool phone, tablet, desktop;
    ResponsiveLayout layout;
  };
  // The rows sit on the limits. A shorter side of 800 is still a tablet and 801 is a desktop; a
  // width of 479 is mobile and 480 is already tablet. 480x900 is a phone screen with the tablet
  // layout, so neither value can be derived from the other.
  const Case cases[] = {
      {{1200, 700}, false, true, false, ResponsiveLayout::desktop},
      {{900, 1000}, false, false, true, ResponsiveLayout::tablet},
      {{480, 900}, true, false, false, ResponsiveLayout::tablet},
      {{1000, 800}, false, true, false, ResponsiveLayout::desktop},
      {{479, 300}, true, false, false, ResponsiveLayout::mobile},
      {{1600, 801}, false, false, true, ResponsiveLayout::desktop},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Screen::isPhone(c.size), c.phone) << c.size.width() << "x" << c.size.height();
    EXPECT_EQ(Screen::isTablet(c.size), c.tablet) << c.size.width() << "x" << c.size.height();
    EXPECT_EQ(Screen::isDesktop(c.size), c.desktop) << c.size.width() << "x" << c.size.height();
    EXPECT_EQ(responsiveLayoutForWidth(c.size.width()), c.layout) << c.size.width();
  }
}

// Finds the title label by its object name and reads the font it has now, so a call after a resize
// sees the new size. The label must exist even when the title is empty, since the pointer is used
// without a check.
int titlePixelSize(const ContentHeader& header) {
  return header.findChild<QLabel*>(QStringLiteral("contentHeaderTitle"))->font().pixelSize();
}

TEST(ContentHeaderView, FollowsTheWindowWidthAndKeepsTheTileWithoutATitle) {
  QWidget window;
  window.resize(1200, 700);
  // The header is a plain child with no layout around it, so resizing the window does not by
  // itself resize the header. The checks below pass because the header takes its layout from the
  // window's width, not from its own.
  auto* header = new ContentHeader(QIcon(), QString(), nullptr, &window);
  window.show();
  EXPECT_EQ(header->title(), QString());
  EXPECT_NE(header->findChild<QLabel*>(QStringLiteral("iconTile")), nullptr);
  EXPECT_EQ(titlePixelSize(*header), 20);
  window.resize(700, 700);
  // The layout and the font are read straight after the resize, without a wait, so the header has
  // to react within the resize itself: 1200 px gives a 20 px title, 700 px gives 16 px.
  EXPECT_EQ(header->currentLayout(), ResponsiveLayout::tablet);
  EXPECT_EQ(titlePixelSize(*header), 16);
}

// Puts a LocalState in the service locator, where the footer under test can find it, over a
// connectivity source that the test drives by hand. A test changes the source, waits for the state
// to follow, then looks at the footer.
class FooterTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    test::TempDirTest::SetUp();
    store = std::make_unique<SettingsStore>(QStringLiteral("veltrix"), tempPath());
    // The source starts with no connection, so each test here begins offline.
    source = std::make_shared<ManualConnectivitySource>(QList<ConnectionKind>{ConnectionKind::none});
    // The state is built from the source and the store, so both must exist first. The locator owns
    // it; the pointer kept here is for reading.
    state = &locator().emplace<LocalState>(AppInfo{}, source, *store, std::chrono::milliseconds(1));
  }
  // Runs before the fixture's members are destroyed, so the state leaves the locator while the
  // store and the source it was built with are still alive.
  void TearDown() override { locator().remove<LocalState>(); }
  std::unique_ptr<SettingsStore> store;
  std::shared_ptr<ManualConnectivitySource> source;
  // Not owned, and dangling once TearDown has removed the state from the locator.
  LocalState* state = nullptr;
};

TEST_F(FooterTest, OnlineOnlyActionGivesWayToTheOfflineNotice) {
  auto* action = new QPushButton(QStringLiteral("Save"));
  // The last argument marks the action as one that needs the network. The same argument is false
  // in the next test, and there the action stays.
  ContentFooter footer(QStringLiteral("2 changes"), action, true);
  EXPECT_TRUE(footer.showsOfflineNotice());
  // The footer is never shown in this test, so isVisible would be false for its children in any
  // case. isHidden tells whether the button itself was hidden.
  EXPECT_TRUE(action->isHidden());
  const auto labels = footer.findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                          [](QLabel* l) { return l->text() == QStringLiteral("Cannot edit offline."); }));

  // The change reaches the footer by way of LocalState, which may take it up later. The wait is
  // therefore on the state, and the footer must have followed by the time the state says online.
  source->setKinds({ConnectionKind::wifi});
  ASSERT_TRUE(test::waitUntil([&] { return state->isOnline.get(); }));
  EXPECT_FALSE(footer.showsOfflineNotice());
  EXPECT_FALSE(action->isHidden());
}

TEST_F(FooterTest, ActionsThatDoNotNeedTheNetworkStayWhileOffline) {
  auto* action = new QPushButton(QStringLiteral("Close"));
  ContentFooter footer({}, action, false);
  EXPECT_FALSE(footer.showsOfflineNotice());
  EXPECT_FALSE(action->isHidden());
}

// The status stays on one line while the bar has room for it and breaks
// over two, cutting nothing, on a narrow window; a long name in it is cut
// with "…" at the end of the second line, whole in the tooltip and for
// screen readers, and never holds the window wider.
TEST(FooterStatusView, OneLineWhenThereIsRoomTwoWhenThereIsNotAndNeverMore) {
  test::AppStateScope appState;
  const QString date = QStringLiteral("Last updated: 01-15-2024 09:00:00 AM");
  // The trim applies to the repeated part alone and drops its last space: 23 characters of lead
  // and 69 of name make 92, too long for two lines at 300 px but not for one line at 1000 px.
  const QString named =
      QStringLiteral("5 related triggers for ") + QString(QStringLiteral("Central Texas ")).repeated(5).trimmed();
  // What one text must look like at one window width. A text counts as cut when the lines put back
  // together no longer give the whole text.
  struct Case {
    QString text;
    int windowWidth;
    int lines;
    bool cut;
  };
  // Both texts go wide, narrow and wide again in the same footer, so the third and sixth rows show
  // that a line break or a cut is undone once the room is back.
  const Case cases[] = {{date, 1000, 1, false},  {date, 300, 2, false}, {date, 1000, 1, false},
                        {named, 1000, 1, false}, {named, 300, 2, true}, {named, 1000, 1, false}};
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  // Without margins the footer is exactly as wide as the window. The wait in the loop compares the
  // two widths and would never end well with the default margins.
  column->setContentsMargins(0, 0, 0, 0);
  auto* footer = new ContentFooter(date, new QPushButton(QStringLiteral("Save Changes")), false);
  column->addWidget(footer);
  window.show();
  auto* status = footer->findChild<QLabel*>(QStringLiteral("footerStatus"));
  ASSERT_NE(status, nullptr);
  for (const Case& c : cases) {
    footer->setStatus(c.text);
    window.resize(c.windowWidth, 100);
    // This also checks that the text does not hold the window wider: if the status asked for more
    // than 300 px as its minimum, the footer would not get down to that width and the wait would
    // fail.
    ASSERT_TRUE(test::waitUntil([&] { return footer->width() == c.windowWidth; })) << window.width();
    // Lets pending layout and resize events run, so that the text read next is the one broken for
    // the new width.
    QApplication::processEvents();
    // The break is a newline written into the label's text, not the label's own word wrap, so
    // splitting the text gives the lines as shown.
    const QStringList lines = status->text().split(QLatin1Char('\n'));
    const std::string where = std::to_string(c.windowWidth) + " px window: " + status->text().toStdString();
    EXPECT_EQ(lines.size(), c.lines) << where;
    // A break takes the place of a space, so joining the lines with a space gives back the whole
    // text unless something was cut.
    EXPECT_EQ(lines.join(QLatin1Char(' ')) != c.text, c.cut) << where;
    // The height the text asks for has to fit the height it got; otherwise the second line would
    // be there but clipped.
    EXPECT_LE(status->sizeHint().height(), status->height()) << where;
    for (const QString& line : lines)
      EXPECT_LE(status->fontMetrics().horizontalAdvance(line), status->width()) << where;
    // The tooltip is set just when text is missing from the bar and is empty again after widening.
    // The accessible name and status() keep the whole text in both states.
    EXPECT_EQ(status->toolTip(), c.cut ? c.text : QString()) << where;
    EXPECT_EQ(status->accessibleName(), c.text);
    EXPECT_EQ(footer->status(), c.text);
  }
}

// The reason a save failed sits before the buttons in the room the status
// leaves, whole when there is room; a phone's bar holds only the buttons.
TEST(EditFooterView, AFailedSavesReasonTakesTheFreeRoomAndAPhoneLeavesItOut) {
  const QString reason = QStringLiteral("Failed to update builder.");
  struct SizeCase {
    QSize window;
    bool phone;
  };
  // Phone or not goes by the shorter side: 400x800 has 400 and is a phone, 700x600 has 600 and is
  // not. The phone comes in the middle, so the last row proves that the reason returns after
  // having been left out.
  const SizeCase cases[] = {{{1000, 700}, false}, {{400, 800}, true}, {{700, 600}, false}};
  test::AppStateScope appState;
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  const EditFooter edit = buildEditFooter({.status = QStringLiteral("Last updated: N/A"), .errorLine = true});
  column->addWidget(edit.footer);
  // Screen::isPhone() without a size, used in the loop, has to answer for this window, so it is
  // registered before it is shown.
  setRootWindow(&window);
  window.show();
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.window.width());
    window.resize(c.window);
    ASSERT_TRUE(test::waitUntil([&] { return Screen::isPhone() == c.phone; }));
    // The reason is set anew in each round, after the new size has taken hold, and cleared at the
    // end, so no round leans on what the one before left behind.
    edit.setError(reason);
    QApplication::processEvents();
    EXPECT_EQ(edit.error->isVisible(), !c.phone);
    if (!c.phone) {
      // A label at least as wide as its text's advance shows it whole, and its right edge must lie
      // before the cancel button.
      EXPECT_GE(edit.error->width(), edit.error->fontMetrics().horizontalAdvance(reason));
      EXPECT_LT(edit.error->geometry().right(), edit.cancel->geometry().left());
    }
    edit.setError({});
    QApplication::processEvents();
    EXPECT_FALSE(edit.error->isVisible());
  }
  // The window is a local variable, so the global pointer to it has to be cleared before the test
  // returns.
  setRootWindow(nullptr);
}

// The width is a third of the row, held between the given minimum and 350. A row of 300 gives 100
// and is raised to 150; 1500 gives 500 and is lowered to 350; 600 gives 200 as it is; 240 gives 80
// and is raised to 100.
TEST(DetailItemView, LabelWidthIsAThirdWithinItsLimits) {
  EXPECT_EQ(DetailItem::labelWidthFor(300, 150), 150);
  EXPECT_EQ(DetailItem::labelWidthFor(1500, 150), 350);
  EXPECT_EQ(DetailItem::labelWidthFor(600, 100), 200);
  EXPECT_EQ(DetailItem::labelWidthFor(240, 100), 100);

  DetailItem item(QStringLiteral("Lot"), new QLabel(QStringLiteral("12")));
  item.resize(1500, 40);
  item.show();
  EXPECT_EQ(item.labelWidth(), 350);
  EXPECT_EQ(item.labelText(), QStringLiteral("Lot"));
  // The star that marks an unsaved change is part of the label's text, so labelText() returns it
  // as well.
  item.setDirty(true);
  EXPECT_EQ(item.labelText(), QStringLiteral("Lot*"));
}

TEST(CardSectionView, ScrollsTheBodyOnlyWhenWide) {
  QWidget window;
  window.resize(1200, 800);
  auto* body = new QLabel(QStringLiteral("body"));
  // The card has the window as its parent and no layout, so it is the window's width that switches
  // the body between scrolling and not: 1200 and 1100 scroll, 800 does not.
  auto* card = new CardSection(body, QStringLiteral("Stages"), nullptr, nullptr, &window);
  window.show();
  EXPECT_TRUE(card->bodyScrolls());
  window.resize(800, 800);
  EXPECT_FALSE(card->bodyScrolls());
  // When it does not scroll, the body is a direct child of the card's own frame. The same body
  // widget is moved between the two places, so the pointer held here stays valid throughout.
  EXPECT_EQ(body->parentWidget()->objectName(), QStringLiteral("cardSection"));
  window.resize(1100, 800);
  EXPECT_TRUE(card->bodyScrolls());
}

TEST(CardSectionView, ALabelWidgetReplacesTheTitleAndKeepsTheHeaderButtons) {
  QWidget window;
  window.resize(1200, 800);
  auto* label = new QLabel(QStringLiteral("custom"));
  auto* actions = new QPushButton(QStringLiteral("Add"));
  auto* card = new CardSection(new QLabel(QStringLiteral("body")), QStringLiteral("Title"), actions, label, &window);
  auto* column = new QVBoxLayout(&window);
  column->addWidget(card);
  window.show();
  // The title text is given too, but the label widget wins: no title label is made at all, rather
  // than one being made and hidden.
  EXPECT_EQ(card->header()->findChild<QLabel*>(QStringLiteral("sectionTitle")), nullptr);
  EXPECT_EQ(label->parentWidget(), card->header());
  // The buttons stay, shown at the far end after the label, and can be pressed.
  ASSERT_EQ(actions->parentWidget(), card->header());
  EXPECT_TRUE(actions->isVisible());
  EXPECT_GT(actions->geometry().left(), label->geometry().left());
  // Left edge against left edge shows the order; left edge against right edge shows that the two
  // do not overlap.
  EXPECT_GE(actions->geometry().left(), label->geometry().right());
  int pressed = 0;
  QObject::connect(actions, &QPushButton::clicked, [&pressed] { ++pressed; });
  // The click goes through the real button, so this fails if the header's new arrangement left it
  // disabled or cut off from its signal.
  QTest::mouseClick(actions, Qt::LeftButton);
  EXPECT_EQ(pressed, 1);
  // Without buttons the label alone spans the bar.
  auto* alone = new QLabel(QStringLiteral("alone"));
  auto* plain = new CardSection(new QLabel(QStringLiteral("body")), QString(), nullptr, alone, &window);
  column->addWidget(plain);
  QApplication::processEvents();
  // Half the bar is a loose bound that leaves room for margins, yet a label kept at its text's own
  // width would fall well short of it.
  EXPECT_GT(alone->width(), plain->header()->width() / 2);
}

TEST(DetailBodyView, ArrangesTheCardsByWidthAndKeepsAPagesOwnHide) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* body = new DetailBody(&window);
  column->addWidget(body);
  const auto card = [](const char* name) {
    auto* label = new QLabel(QString::fromLatin1(name));
    label->setObjectName(QString::fromLatin1(name));
    return label;
  };
  QLabel* info = card("info");
  QLabel* builders = card("builders");
  QLabel* aliases = card("aliases");
  QLabel* tabs = card("tabs");            // wide only
  QLabel* deleteButton = card("delete");  // narrow only, hidden by its page
  // Hidden by its owner before the body gets it. The body must tell this hide from its own and not
  // undo it when it arranges the cards.
  deleteButton->hide();
  // The first list holds the columns for a wide body, the second the reading order for a narrow
  // one. A card named in one list alone is out of sight in the other arrangement: tabs when
  // narrow, deleteButton when wide.
  body->setCards({{{info, tabs}, 1}, {{builders, aliases}, 2}}, {info, builders, aliases, deleteButton});
  // The cards can sit in different parents, so positions are compared after mapping them to the
  // body. The card must be a descendant of the body at that moment, as mapTo requires.
  const auto topOf = [body](QWidget* w) { return w->mapTo(body, QPoint(0, 0)).y(); };
  const auto leftOf = [body](QWidget* w) { return w->mapTo(body, QPoint(0, 0)).x(); };
  window.resize(1200, 700);
  window.show();
  QApplication::processEvents();
  ASSERT_TRUE(body->isWide());
  EXPECT_TRUE(tabs->isVisible());
  EXPECT_FALSE(deleteButton->isVisible());
  // Wide puts info and builders side by side, with aliases below builders in the second column.
  EXPECT_LT(leftOf(info), leftOf(builders));
  EXPECT_LT(topOf(builders), topOf(aliases));
  // Narrow: one column in reading order; the wide-only card is out of sight.
  for (const int width : {800, 400}) {
    window.resize(width, 700);
    QApplication::processEvents();
    EXPECT_FALSE(body->isWide()) << width;
    EXPECT_TRUE(body->narrowScroll()->isVisible()) << width;
    EXPECT_FALSE(tabs->isVisible()) << width;
    EXPECT_FALSE(deleteButton->isVisible()) << width;
    EXPECT_EQ(leftOf(info), leftOf(aliases)) << width;
    EXPECT_LT(topOf(info), topOf(builders)) << width;
    EXPECT_LT(topOf(builders), topOf(aliases)) << width;
  }
  // The page's own show takes effect at once while narrow, and the place is read without
  // processing events, so the card must be laid out below aliases within the call.
  deleteButton->show();
  EXPECT_TRUE(deleteButton->isVisible());
  EXPECT_GT(topOf(deleteButton), topOf(aliases));
  // Back to wide: the shown delete button is out of sight again, and a new
  // set of cards replaces the old one at once.
  window.resize(1100, 700);
  QApplication::processEvents();
  EXPECT_FALSE(deleteButton->isVisible());
  EXPECT_TRUE(info->isVisible());
  QLabel* members = card("members");
  // The old cards are taken out but not deleted: builders is still read below. Nothing is awaited
  // here, so the change has to be complete when setCards returns.
  body->setCards({{{info}, 1}, {{members}, 1}}, {info, members});
  EXPECT_TRUE(members->isVisible());
  EXPECT_FALSE(builders->isVisible());
  EXPECT_TRUE(body->isArranged(members));
  EXPECT_FALSE(body->isArranged(builders));
}

TEST(EditableTextFieldView, RefusesInputPastTheLimitAndReportsChanges) {
  QStringList changes;
  QStringList submits;
  // The limit is 4 and the text starts with 2 characters, so of the four keys typed below two fit
  // and two are refused.
  EditableTextField field(
      QStringLiteral("ab"), QStringLiteral("Lot"), 4, true, [&](const QString& t) { changes.append(t); },
      [&](const QString& t) { submits.append(t); });
  field.show();
  field.lineEdit()->setFocus();
  // Puts the cursor behind the text with nothing selected, so the keys add to "ab" instead of
  // replacing it or going in before it.
  field.lineEdit()->end(false);
  QTest::keyClicks(field.lineEdit(), QStringLiteral("cdef"));
  EXPECT_EQ(field.text(), QStringLiteral("abcd"));
  // One report for each accepted key. The refused "e" and "f" leave the text as it is and so
  // report nothing.
  EXPECT_EQ(changes, (QStringList{QStringLiteral("abc"), QStringLiteral("abcd")}));
  EXPECT_EQ(field.counterText(), QStringLiteral("4/4"));
  QTest::keyClick(field.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(submits, QStringList{QStringLiteral("abcd")});
}

TEST(EditableTextFieldView, KeepsALongerStoredValueAndAllowsShorteningIt) {
  // Six stored characters against a limit of 4: the limit holds back typing, but it does not cut a
  // value that is already there, which would lose data just by opening the field.
  EditableTextField field(QStringLiteral("123456"), {}, 4, true);
  field.show();
  EXPECT_EQ(field.text(), QStringLiteral("123456"));
  field.lineEdit()->setFocus();
  field.lineEdit()->end(false);
  QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(field.text(), QStringLiteral("12345"));
  // After the backspace the text has 5 characters, still over the limit, so a new key is refused
  // although the text has just become shorter.
  QTest::keyClicks(field.lineEdit(), QStringLiteral("9"));
  EXPECT_EQ(field.text(), QStringLiteral("12345"));
}

TEST(EditableTextFieldView, DisabledTakesNoInputAndShowsNoCounter) {
  int changes = 0;
  EditableTextField field(QStringLiteral("fixed"), {}, 10, false, [&](const QString&) { ++changes; });
  field.show();
  QTest::keyClicks(field.lineEdit(), QStringLiteral("xyz"));
  EXPECT_EQ(field.text(), QStringLiteral("fixed"));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(field.counterText(), QString());
  // Enabling brings the counter back, computed from the text it has now: "fixed" is 5 of 10.
  field.setFieldEnabled(true);
  EXPECT_EQ(field.counterText(), QStringLiteral("5/10"));
}

TEST(EditIconButton, CallsItsCallbackAndIsInertWithout) {
  int presses = 0;
  auto button = std::make_unique<EditIcon>([&] { ++presses; });
  QTest::mouseClick(button.get(), Qt::LeftButton);
  EXPECT_EQ(presses, 1);
  // With a null callback the click must do nothing, rather than call through an empty function.
  // The count stays at the 1 from the first button.
  auto inert = std::make_unique<EditIcon>(nullptr);
  QTest::mouseClick(inert.get(), Qt::LeftButton);
  EXPECT_EQ(presses, 1);
}

TEST(ContentFrameView, StacksHeaderBodyAndFooter) {
  auto* header = new QLabel(QStringLiteral("h"));
  auto* body = new QLabel(QStringLiteral("b"));
  auto* footer = new QLabel(QStringLiteral("f"));
  // The footer comes before the list of body widgets in the arguments, yet it ends up below them
  // on the screen.
  ContentFrame frame(header, footer, {body});
  frame.resize(400, 600);
  frame.show();
  EXPECT_LT(header->geometry().top(), body->geometry().top());
  EXPECT_LT(body->geometry().top(), footer->geometry().top());
  // The footer's last row of pixels is the frame's last row, so spare height goes to the parts
  // above and leaves no gap at the bottom.
  EXPECT_EQ(footer->geometry().bottom(), frame.rect().bottom());
}

TEST(ClampingScroll, StopsAtTheEnd) {
  QScrollArea area;
  auto* content = new QWidget;
  // Content 2000 px high in an area 300 px high leaves a real range to scroll, without which the
  // checks on the maximum would say little.
  content->setFixedSize(200, 2000);
  area.setWidget(content);
  area.resize(200, 300);
  CustomScrollBehavior::apply(&area);
  area.show();
  QScrollBar* bar = area.verticalScrollBar();
  bar->setValue(bar->maximum() + 500);
  EXPECT_EQ(bar->value(), bar->maximum());
  // A further page down at the end must leave the value alone, with no run past the end and back.
  QTest::keyClick(bar, Qt::Key_PageDown);
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(SlideRightRoute, SlidesInFromTheRightAndOutAgain) {
  auto* root = new QLabel(QStringLiteral("root"));
  SlideRightRoute stack(root);
  stack.resize(400, 300);
  stack.show();
  // The stack deletes a page once it has slid out. The QPointer turns null at that moment, which
  // is how the test below sees the end of the slide without touching a dead widget.
  QPointer<QLabel> page = new QLabel(QStringLiteral("page"));
  stack.push(page);
  EXPECT_EQ(stack.currentPage(), page.data());
  // Right after the push the page already counts as the current one but still stands to the right,
  // so the slide starts from there.
  EXPECT_GT(page->x(), 0);
  ASSERT_TRUE(test::waitUntil([&] { return !stack.isAnimating(); }));
  EXPECT_EQ(page->pos(), QPoint(0, 0));

  int lastX = 0;
  bool movedRight = true;
  ASSERT_TRUE(stack.pop());
  // The root is current as soon as pop is called, while the old page is still on its way out.
  EXPECT_EQ(stack.currentPage(), root);
  ASSERT_TRUE(test::waitUntil([&] {
    if (page) {
      // Looks at the position on each poll and remembers any step back to the left. It starts from
      // 0 because the page rested at (0, 0) before the pop.
      movedRight = movedRight && page->x() >= lastX;
      lastX = page->x();
    }
    return page.isNull();
  }));
  EXPECT_TRUE(movedRight);
  EXPECT_FALSE(stack.pop());  // the root stays
}

// Once a page has slid in, Tab goes round its controls alone: the page
// beneath is hidden, also from screen readers, and shows again with the
// focus where the caller puts it as the top page slides out.
TEST(SlideRightRoute, TabNeverReachesThePageBeneath) {
  QWidget window;
  window.resize(400, 300);
  auto* column = new QVBoxLayout(&window);
  auto* root = new QWidget;
  auto* rootColumn = new QVBoxLayout(root);
  auto* close = new QPushButton(QStringLiteral("Close notes"), root);
  auto* categories = new QListWidget(root);
  categories->addItems({QStringLiteral("Notes"), QStringLiteral("Photos")});
  rootColumn->addWidget(close);
  rootColumn->addWidget(categories);
  auto* stack = new SlideRightRoute(root, &window);
  column->addWidget(stack);
  ASSERT_TRUE(test::showActive(&window));
  // The focus starts on the page that will be covered, so the push has to take it away from there
  // and not just leave it alone.
  categories->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(categories));

  auto* page = new QWidget;
  auto* pageColumn = new QVBoxLayout(page);
  auto* back = new QPushButton(QStringLiteral("Back"), page);
  auto* note = new QLineEdit(page);
  note->setAccessibleName(QStringLiteral("Write a note"));
  pageColumn->addWidget(back);
  pageColumn->addWidget(note);
  stack->push(page);
  ASSERT_TRUE(test::waitUntil([&] { return !stack->isAnimating(); }));
  EXPECT_FALSE(root->isVisible());
  // The hidden root cannot keep the focus, and it must land inside the new page rather than
  // nowhere; the Tab walk below starts from that spot.
  EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget())) << test::describeFocus();
  QStringList walked;
  // The page has two stops, so four presses make two full rounds. The first press reaches the note
  // field, which means the focus stood on the Back button after the push.
  for (int i = 0; i < 4; ++i) {
    test::pressKey(Qt::Key_Tab);
    walked << test::focusedName();
  }
  EXPECT_EQ(walked, (QStringList{QStringLiteral("Write a note"), QStringLiteral("Back"), QStringLiteral("Write a note"),
                                 QStringLiteral("Back")}));
  // Asks for the hidden button directly: its node still exists, so what keeps it from a screen
  // reader is the invisible state.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(close);
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->state().invisible);

  ASSERT_TRUE(stack->pop());
  EXPECT_TRUE(root->isVisible());
  // The focus is set while the top page is still sliding out, which works because the root is
  // visible again from the pop on. The end of the slide must not move it.
  categories->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(test::waitUntil([&] { return !stack->isAnimating(); }));
  EXPECT_EQ(QApplication::focusWidget(), categories) << test::describeFocus();
}

}  // namespace
}  // namespace veltrix
