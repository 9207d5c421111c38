#pragma once
// Keyboard rules every page follows without code of its own: when a page
// opens, the focus goes to its first input in Tab order, skipping the parts
// of the desktop frame marked as chrome; every table takes the keys alike;
// Enter presses the focused button; a list's item or a bar's tab is heard
// as focused only while its list or bar has the keyboard.

#include <QAbstractItemView>
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <Qt>

#include <functional>

class QTabBar;
class QTableView;
class QWidget;

namespace veltrix {

// The property that keeps a frame part (the app bar, the rail) out of the search.
inline constexpr const char* kFrameChromeProperty = "frameChrome";
// The property of a control that destroys what the page shows (its delete
// button): a page never starts the keyboard there, where an Enter meant
// for the page would ask to delete.
inline constexpr const char* kDestructiveProperty = "destructive";
void markDestructive(QWidget* control);

// Whether the widget takes typed text or a chosen value.
bool isInputWidget(const QWidget* widget);
// The first visible, enabled input below `root` in Tab order; nullptr when none.
QWidget* firstInput(QWidget* root);
// Gives that input the focus; false when the page has none.
bool focusFirstInput(QWidget* root);
// Whether `widget` lies in a part of the desktop frame below `root` (the
// app bar, the rail).
bool insideFrameChrome(const QWidget* widget, const QWidget* root);
// How a page came to show: the first of a session, or opened by an action
// on the page before it (a dialog's save, a row opened, Back).
enum class PageOpening { sessionStart, byAction };
// Where the keyboard goes when a page opens and has not placed it itself:
// the page's first input; then, for the first page of a session, the first
// input of its frame (the app bar's search), else the page's first control;
// for a page opened by an action, the page's first control, else the
// frame's first input. A page's first control is never a destructive one
// (firstSafeControl). False when it has none of them.
bool focusOpenedPage(QWidget* root, PageOpening opening = PageOpening::sessionStart);
// `root` itself when Tab can reach it, else the first visible, enabled
// control below it in Tab order (chrome and anything inside `skip` aside);
// nullptr when none.
QWidget* firstFocusable(QWidget* root, const QWidget* skip = nullptr);
// As firstFocusable, the controls marked destructive aside: where a page starts.
QWidget* firstSafeControl(QWidget* root, const QWidget* skip = nullptr);

// Moves the focus to the next (or previous) Tab stop inside `part`, going
// round it: a part over the page (a menu, a drawer) keeps the keyboard
// from the page under it. Called from the part's focusNextPrevChild.
void focusNextStopWithin(QWidget* part, bool next);

// The controls below `part` that Tab stops at, shown or not, in Tab order.
QList<QWidget*> tabStopsIn(const QWidget* part);
// Puts the Tab stops of `parts` one after another in the order the parts
// are listed (nullptr entries skipped); a stop goes with the innermost
// listed part that holds it and keeps its place among that part's stops.
// A page whose parts are made at different times (a card rebuilt after
// its neighbours, a body shown after the footer) calls it so that Tab
// follows the drawn order.
void chainTabStops(const QList<QWidget*>& parts);

// The reason given when the program moves the focus on its own (a dialog
// closing, a chosen field handing on): nothing that opens on focus, such
// as a suggestion list, opens for it. Qt gives the same reason when a
// window comes back to the front.
inline constexpr Qt::FocusReason kProgramFocusReason = Qt::ActiveWindowFocusReason;

// Qt tells screen readers that an item view's current item (a list's row,
// a table's cell) has the focus whatever has the keyboard, and a reader
// keeps the state it last heard: after Tab has left the view, the item it
// left still says "focused". The view drops its cursor while the keyboard
// is elsewhere, keeping its selection, and takes the same item back when
// the keyboard returns (the item at the same place when the rows were
// replaced meanwhile); the reader is told both times.
void keepItemFocusWithView(QAbstractItemView* view);
// A tab bar's current tab says "focused" the same way, and the bar cannot
// drop its current tab without turning the page: its tabs are shown to
// screen readers as focused only while the bar has the keyboard, and the
// current tab as selected at all times.
void keepTabFocusWithBar(QTabBar* bar);

// How the program's tables take the keyboard: arrows move between cells,
// Tab leaves the table for the next control instead of walking every cell,
// and no cell is edited in place. A screen reader hears a cell as focused
// only while its table has the focus (keepItemFocusWithView).
void setUpKeyboardTable(QTableView* table, QAbstractItemView::SelectionMode selection);

// Makes Enter press the focused button anywhere in the application, as
// Space does, inside a dialog too: a focused control answers Enter itself
// and only Enter on a field or a box confirms the dialog. Installed once;
// later calls do nothing.
void installEnterPressesButtons();

// The first input (or drop-down the user chooses in) after `part` in Tab
// order, outside `part` and within the dialog or the window it stands in
// (never the frame's chrome); nullptr when none follows it there.
QWidget* nextInputAfter(QWidget* part);

// Where the keyboard goes once the user has filled `part` (a field whose
// choice turned it off): the next input or drop-down after it (nextInputAfter); else the
// enabled default button of the form it belongs to (a dialog's confirm, or
// the default button nearest to it on a page), from where Enter goes on;
// else an input before it, the first still empty if any. nullptr when none
// of them is there.
QWidget* controlAfterFilling(QWidget* part);

// Gives `control` the focus as the program's own choice, also when it has
// it already (Qt's move after a control went may have put it there): the
// nearest-control rule of installFocusStaysOnPage then leaves it there. A
// control just built, which shows once the event loop turns (the same rule
// as controlNearest's), takes it as it shows, unless the user or the
// program moved the focus elsewhere meanwhile; a control that will not
// show is left alone.
void placeFocus(QWidget* control);

// Takes the keys off the control that has them, as the program's own
// choice, while the part that will take them is still being built (the
// page a dialog's save opens): a screen reader hears nothing meanwhile,
// and the nearest-control rule of installFocusStaysOnPage leaves them off
// for whoever places them next.
void takeFocusOff();

// Calls `look` a turn after a widget below `root` shows or is turned on,
// each time, until it returns true, `root` goes, or the user or the program
// places the focus: a part still being built has its control looked for as
// the control comes, however long the building takes.
void lookAgainAsPartsShow(QWidget* root, std::function<bool()> look);

// Where a control stands: the control, the widgets around it (nearest
// first), its spoken name and class, and where it is drawn on the screen.
// Taken while the control has the focus; used to find where the focus
// goes once the control is gone, hidden or turned off.
struct FocusPlace {
  QPointer<QWidget> control;
  QList<QPointer<QWidget>> around;
  QString name;
  QByteArray className;
  QRect drawn;
};
FocusPlace focusPlaceOf(QWidget* control);
// The control the focus goes to for a place: the control itself while Tab
// can reach it; else, in the nearest widget around it that is still shown,
// the control of the same name and class (the control built anew, also
// while it is about to show) or the
// control drawn nearest to it; in a page stack whose page was replaced, the
// shown page's first input or control. The frame's chrome and anything
// inside `skip` never count. nullptr when nothing is left.
QWidget* controlNearest(const FocusPlace& place, const QWidget* skip = nullptr);

// Keeps the focus on the page: when an action removes, hides or turns off
// the focused control, or builds its part anew, the focus goes to the
// control built in its stead or the nearest control of the same page or
// dialog (controlNearest), not where Qt would move it by itself (the next
// control in Tab order, whatever it is: a filler, the frame's rail) nor
// nowhere. A place on the page the program gave the focus itself
// meanwhile stays. Wherever the focus goes but by a click, the scroll
// areas around it scroll to show it: it never rests out of view. Installed
// once; later calls do nothing.
void installFocusStaysOnPage();

}  // namespace veltrix
