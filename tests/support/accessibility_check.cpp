#include "support/accessibility_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include "widgets/accessible_interfaces.h"
#include "widgets/keyboard.h"
#include "widgets/row_widget_list.h"
#include "widgets/small_controls.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix::test {

namespace {

QString widgetPath(const QWidget* widget, const QWidget* root) {
  QStringList path;
  for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
    path.prepend(w->objectName().isEmpty() ? QString::fromUtf8(w->metaObject()->className()) : w->objectName());
  }
  return QString::fromUtf8(widget->metaObject()->className()) + QStringLiteral(" at ") + path.join(QLatin1Char('/'));
}

}  // namespace

bool isInteractiveControl(const QWidget* widget) {
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget) ||
         qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
         qobject_cast<const QTabBar*>(widget);
}

namespace {

// Whether the node's children are its own parts, spoken through it: a combo
// box's list and field, a spin box's field, the cells of an item view. The
// rows of a row-widget list are the exception: they hold row actions.
bool speaksForItsParts(const QWidget* widget) {
  if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) return true;
  return qobject_cast<const QAbstractItemView*>(widget) && !qobject_cast<const RowWidgetList*>(widget);
}

bool isShown(const QWidget* widget, const QWidget* root) { return widget == root || widget->isVisibleTo(root); }

// The nodes of the accessibility tree from `face` down that are shown.
void collectNodes(QAccessibleInterface* face, const QWidget* root, QList<QAccessibleInterface*>& nodes, int depth) {
  constexpr int kDeepest = 64;
  if (!face || !face->isValid() || depth > kDeepest) return;
  auto* widget = qobject_cast<QWidget*>(face->object());
  if (widget ? !isShown(widget, root) : face->state().invisible) return;
  nodes << face;
  if (widget && speaksForItsParts(widget)) return;
  for (int i = 0; i < face->childCount(); ++i) collectNodes(face->child(i), root, nodes, depth + 1);
}

// The windows that belong to `root` and show now: its popups and their lists.
QList<QWidget*> popupsOf(const QWidget* root) {
  QList<QWidget*> popups;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == root->window() || !top->isVisible()) continue;
    for (const QWidget* w = top->parentWidget(); w; w = w->parentWidget()) {
      if (w == root) {
        popups << top;
        break;
      }
    }
  }
  return popups;
}

bool needsName(QAccessibleInterface* face) {
  const auto* widget = qobject_cast<const QWidget*>(face->object());
  if (!widget) return face->role() == QAccessible::ListItem;
  if (face->role() == QAccessible::ListItem) return true;
  if (!isInteractiveControl(widget)) return false;
  // Scroll bars and the like that the keyboard never reaches belong to their named view.
  return widget->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton*>(widget);
}

QString describeNode(QAccessibleInterface* face, const QWidget* root) {
  if (auto* widget = qobject_cast<QWidget*>(face->object())) {
    if (face->role() != QAccessible::ListItem) return widgetPath(widget, root);
  }
  QAccessibleInterface* parent = face->parent();
  const auto* owner = parent ? qobject_cast<QWidget*>(parent->object()) : nullptr;
  return QStringLiteral("item %1 of ").arg(parent ? parent->indexOfChild(face) : -1) +
         (owner ? widgetPath(owner, root) : QStringLiteral("?"));
}

bool takesTab(const QWidget* widget) {
  return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible();
}

// The first control inside `root` that Tab stops at, in Tab order; nullptr when none.
QWidget* firstStopIn(QWidget* root) {
  for (QWidget* w = root; w; w = w->nextInFocusChain()) {
    if ((w == root || root->isAncestorOf(w)) && takesTab(w)) return w;
    if (w->nextInFocusChain() == root) break;
  }
  return nullptr;
}

// The widgets Tab (or Shift+Tab, `forward` false) gives the focus to, in
// order, from `start` round the window until the focus comes back or stays
// put. Keys go to the focused widget, as the user's do.
QList<QWidget*> walkByTab(QWidget* start, bool forward) {
  QList<QWidget*> walked;
  QWidget* window = start->window();
  start->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  const int limit = int(window->findChildren<QWidget*>().size()) + 2;
  const int key = forward ? Qt::Key_Tab : Qt::Key_Backtab;
  const Qt::KeyboardModifiers shift = forward ? Qt::NoModifier : Qt::ShiftModifier;
  for (int step = 0; step < limit; ++step) {
    QWidget* now = window->focusWidget();
    if (!now) break;
    walked << now;
    QTest::keyClick(now, Qt::Key(key), shift);
    // A field that types Tab is left with Ctrl+Tab.
    if (window->focusWidget() == now) QTest::keyClick(now, Qt::Key(key), shift | Qt::ControlModifier);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QWidget* next = window->focusWidget();
    if (next == start || next == now) break;
  }
  return walked;
}

// The Tab walk forward and back from the first stop inside `root`; the
// focus is put back afterwards.
struct TabWalks {
  QList<QWidget*> forward;
  QList<QWidget*> back;
};

TabWalks walkRootByTab(QWidget* root, bool back) {
  TabWalks walks;
  QWidget* start = firstStopIn(root);
  if (!start) return walks;
  QWidget* window = root->window();
  const QPointer<QWidget> before = window->focusWidget();
  walks.forward = walkByTab(start, true);
  if (back) walks.back = walkByTab(start, false);
  if (before) {
    before->setFocus(Qt::OtherFocusReason);
  } else if (QWidget* focus = window->focusWidget()) {
    focus->clearFocus();
  }
  return walks;
}

// The dialog open over the window, the topmost; nullptr when none.
const QWidget* openDialogIn(const QWidget* window) {
  const QWidget* found = nullptr;
  for (const QWidget* panel : openDialogPanels()) {
    if (panel->window() == window && panel->isVisible()) found = panel;
  }
  return found;
}

bool isReached(const QWidget* widget, const QSet<QWidget*>& reached) {
  for (const QWidget* w : reached) {
    for (const QWidget* proxy = w; proxy; proxy = proxy->focusProxy()) {
      if (proxy == widget) return true;
    }
    if (widget->focusProxy() == w) return true;
  }
  return false;
}

// A drop-down whose only name is the choice it shows (a screen reader hears
// "Framing" where the field is "Stage"), or whose list, once open, is heard
// without a name: what of it says nothing, or nothing.
QString unnamedDropDownPart(QAccessibleInterface* face) {
  const auto* box = qobject_cast<const QComboBox*>(face->object());
  if (!box) return {};
  if (box->accessibleName().trimmed().isEmpty()) return QStringLiteral("drop-down without a name: ");
  // Read as a screen reader reaches it: the drop-down's first part.
  QAccessibleInterface* list = face->childCount() > 0 ? face->child(0) : nullptr;
  if (list && list->text(QAccessible::Name).trimmed().isEmpty()) {
    return QStringLiteral("drop-down list without a name: ");
  }
  return {};
}

// What a Tab stop is heard as when it is no control, though it takes the
// keys: a part with no role of its own ("filler"), or a label with no text
// to read by the caret (a read-only text that has one is read as text).
QString heardAsNoControl(QAccessibleInterface* face) {
  switch (face->role()) {
    case QAccessible::Client:
      return QStringLiteral("filler");
    case QAccessible::StaticText:
      return face->textInterface() ? QString() : QStringLiteral("a read-only label");
    default:
      return {};
  }
}

// A shown label that says nothing: a screen reader meets a blank line.
// A message line with nothing to say is hidden until it has.
bool isBlankLabel(QAccessibleInterface* face) {
  const auto* label = qobject_cast<const QLabel*>(face->object());
  return label && face->role() == QAccessible::StaticText && face->text(QAccessible::Name).trimmed().isEmpty();
}

// Whether an item of a list, table or tab bar still says "focused" after the
// keyboard has left it: a screen reader keeps hearing the item it left.
// Only an active window moves the keyboard with focus events, which is what
// lets a view let go of its item.
bool leftItemSaysFocused(QWidget* view) {
  if (!view->isActiveWindow()) return false;
  const QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == view || view->isAncestorOf(focus))) return false;
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
  if (!face) return false;
  QAccessibleInterface* current = face->focusChild();
  if (current && current != face && current->state().focused) return true;
  // Long lists are judged by their current item alone.
  constexpr int kFewItems = 64;
  if (face->childCount() > kFewItems) return false;
  for (int i = 0; i < face->childCount(); ++i) {
    QAccessibleInterface* child = face->child(i);
    if (child && child->state().focused) return true;
  }
  return false;
}

bool inFrameChrome(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w->property(kFrameChromeProperty).toBool()) return true;
  }
  return false;
}

// The stop's name as failures give it.
QString stopName(QWidget* stop) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stop);
  const QString name = face ? face->text(QAccessible::Name) : QString();
  return QLatin1Char('"') + name + QStringLiteral("\" (") + QString::fromUtf8(stop->metaObject()->className()) +
         QLatin1Char(')');
}

// Where the widget is drawn in its window, as if no area it lies in were
// scrolled: the order a page is read in does not change as it scrolls.
QRect placeInPage(const QWidget* widget) {
  QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
  for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w);
        area && area->viewport()->isAncestorOf(widget)) {
      at += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    }
  }
  return {at, widget->size()};
}

// The widget drawn over the middle of the stop's shown part, nullptr when
// none is: a stop under another page or panel is one the user cannot see.
QWidget* coverOf(QWidget* stop) {
  const QRegion shown = stop->visibleRegion();
  // Scrolled out of its area: Tab scrolls it in.
  if (shown.isEmpty()) return nullptr;
  QWidget* window = stop->window();
  QWidget* top = window->childAt(stop->mapTo(window, shown.boundingRect().center()));
  if (!top || top == stop || stop->isAncestorOf(top) || top->isAncestorOf(stop)) return nullptr;
  return top;
}

// Tab follows the drawn order: within a column it goes down, within a line
// to the right; the frame's controls (app bar, rail) come before or after
// the page's, never among them; Shift+Tab retraces Tab; no stop lies
// hidden under another part.
QStringList walkFaults(QWidget* root, const TabWalks& walks) {
  QStringList faults;
  const QList<QWidget*>& walk = walks.forward;
  const auto mine = [root](const QWidget* w) { return w == root || root->isAncestorOf(w); };
  for (QWidget* stop : walk) {
    if (!mine(stop)) continue;
    if (!stop->isVisible()) faults << QStringLiteral("Tab stop hidden: ") + widgetPath(stop, root);
    if (QWidget* cover = coverOf(stop)) {
      faults << QStringLiteral("Tab stop drawn under ") + widgetPath(cover, root) + QStringLiteral(": ") +
                    widgetPath(stop, root);
    }
  }
  int frameChanges = 0;
  for (qsizetype i = 0; i < walk.size() && walk.size() > 1; ++i) {
    if (inFrameChrome(walk[i]) != inFrameChrome(walk[(i + 1) % walk.size()])) ++frameChanges;
  }
  if (frameChanges > 2) {
    QStringList order;
    for (QWidget* stop : walk) order << (inFrameChrome(stop) ? QStringLiteral("[frame]") : stopName(stop));
    order.removeDuplicates();
    faults << QStringLiteral("frame controls in the middle of the page: ") + order.join(QStringLiteral(", "));
  }
  for (qsizetype i = 0; i + 1 < walk.size(); ++i) {
    QWidget* a = walk[i];
    QWidget* b = walk[i + 1];
    if (!mine(a) || !mine(b) || inFrameChrome(a) || inFrameChrome(b)) continue;
    const QRect ra = placeInPage(a);
    const QRect rb = placeInPage(b);
    const bool sameColumn = ra.left() < rb.right() && rb.left() < ra.right();
    const bool sameLine = ra.top() < rb.bottom() && rb.top() < ra.bottom();
    if (sameColumn && !sameLine && rb.bottom() < ra.top()) {
      faults << QStringLiteral("Tab goes up: ") + stopName(a) + QStringLiteral(" then ") + stopName(b);
    } else if (sameLine && !sameColumn && rb.right() < ra.left()) {
      faults << QStringLiteral("Tab goes left: ") + stopName(a) + QStringLiteral(" then ") + stopName(b);
    }
  }
  QList<QWidget*> retraced;
  if (!walk.isEmpty()) {
    retraced << walk.front();
    for (qsizetype i = walk.size() - 1; i > 0; --i) retraced << walk[i];
  }
  if (walks.back != retraced) {
    qsizetype at = 0;
    while (at < walks.back.size() && at < retraced.size() && walks.back[at] == retraced[at]) ++at;
    faults << QStringLiteral("Shift+Tab does not retrace Tab: after %1 stops it goes to %2, Tab came from %3")
                  .arg(at)
                  .arg(at < walks.back.size() ? stopName(walks.back[at]) : QStringLiteral("nothing"),
                       at < retraced.size() ? stopName(retraced[at]) : QStringLiteral("nothing"));
  }
  return faults;
}

QStringList faultsIn(QWidget* root) {
  QStringList faults;
  QList<QAccessibleInterface*> nodes;
  collectNodes(QAccessible::queryAccessibleInterface(root), root, nodes, 0);
  for (QAccessibleInterface* face : nodes) {
    if (needsName(face) && face->text(QAccessible::Name).trimmed().isEmpty()) faults << describeNode(face, root);
    if (isBlankLabel(face)) faults << QStringLiteral("blank label: ") + describeNode(face, root);
    if (const QString part = unnamedDropDownPart(face); !part.isEmpty()) faults << part + describeNode(face, root);
  }
  if (!root->isVisible()) return faults;
  const TabWalks walks = walkRootByTab(root, false);
  const QSet<QWidget*> reached(walks.forward.begin(), walks.forward.end());
  // Under an open dialog only the dialog takes the keyboard.
  const QWidget* dialog = openDialogIn(root->window());
  for (QAccessibleInterface* face : nodes) {
    auto* widget = qobject_cast<QWidget*>(face->object());
    if (!widget || !isInteractiveControl(widget) || !takesTab(widget)) continue;
    if (dialog && !dialog->isAncestorOf(widget)) continue;
    if (!isReached(widget, reached)) faults << QStringLiteral("not reached by Tab: ") + widgetPath(widget, root);
  }
  // Whatever Tab stops at is announced: a pane without a name is a stop the
  // user hears nothing of.
  for (QWidget* stop : reached) {
    if (stop != root && !root->isAncestorOf(stop)) continue;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stop);
    if (face && face->text(QAccessible::Name).trimmed().isEmpty()) {
      faults << QStringLiteral("Tab stop without a name: ") + widgetPath(stop, root);
    }
    if (const QString heard = face ? heardAsNoControl(face) : QString(); !heard.isEmpty()) {
      faults << QStringLiteral("Tab stop heard as ") + heard + QStringLiteral(": ") + widgetPath(stop, root);
    }
    const bool holdsItems = qobject_cast<QAbstractItemView*>(stop) || qobject_cast<QTabBar*>(stop);
    if (holdsItems && leftItemSaysFocused(stop)) {
      faults << QStringLiteral("item still focused after Tab left: ") + widgetPath(stop, root);
    }
  }
  return faults;
}

}  // namespace

QAccessibleInterface* accessibleChild(QAccessibleInterface* parent, QAccessible::Role role, const QString& name) {
  if (!parent) return nullptr;
  for (int i = 0; i < parent->childCount(); ++i) {
    QAccessibleInterface* child = parent->child(i);
    if (!child) continue;
    if (child->role() == role && child->text(QAccessible::Name) == name) return child;
    if (QAccessibleInterface* found = accessibleChild(child, role, name)) return found;
  }
  return nullptr;
}

QStringList tabOrderFaults(QWidget* root) {
  if (!root->isVisible()) return {};
  return walkFaults(root, walkRootByTab(root, true));
}

QList<QWidget*> tabStopsInOrder(QWidget* root) { return walkRootByTab(root, false).forward; }

QStringList controlsWithoutAccessibleName(QWidget* root) {
  installAccessibleInterfaces();
  QStringList faults = faultsIn(root);
  for (QWidget* popup : popupsOf(root)) faults << faultsIn(popup);
  return faults;
}

namespace {

// Where a push button draws its own text and icon.
QRect pushButtonContents(QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

// The text a button shows: "&&" draws one "&", a lone "&" marks the shortcut letter.
QString buttonText(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

QStringList clippedLabelsOf(QAbstractButton* button, const QWidget* root) {
  QStringList found;
  if (auto* push = qobject_cast<QPushButton*>(button); push && !push->text().isEmpty()) {
    int need = push->fontMetrics().horizontalAdvance(buttonText(push->text()));
    if (!push->icon().isNull()) need += push->iconSize().width();
    if (need > pushButtonContents(push).width())
      found << widgetPath(button, root) + QStringLiteral(": ") + push->text();
  }
  for (QLabel* label : button->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!label->isVisibleTo(button) || label->text().isEmpty()) continue;
    // An eliding label asks for its whole text and shows what fits, ending in
    // "…"; a wrapping one needs its lines' height at its width.
    const bool cut = label->wordWrap()
                         ? label->height() < label->heightForWidth(label->width())
                         : !qobject_cast<ElidingLabel*>(label) && label->width() < label->sizeHint().width();
    const bool outside = !button->rect().contains(label->geometry());
    if (cut || outside) found << widgetPath(button, root) + QStringLiteral(": ") + label->text();
  }
  return found;
}

}  // namespace

QStringList widgetsWithOwnStyleSheet(QWidget* root) {
  QStringList found;
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* widget : widgets) {
    if (!widget->styleSheet().isEmpty()) found << widgetPath(widget, root);
  }
  return found;
}

QStringList buttonsWithClippedLabels(QWidget* root) {
  QStringList found;
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    if (button->isVisibleTo(root)) found << clippedLabelsOf(button, root);
  }
  return found;
}

}  // namespace veltrix::test
