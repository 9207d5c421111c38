#include "support/accessibility_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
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
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include "widgets/accessible_interfaces.h"
#include "widgets/row_widget_list.h"
#include "widgets/small_controls.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix::test {

namespace {

QString describe(const QWidget* widget, const QWidget* root) {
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
    if (face->role() != QAccessible::ListItem) return describe(widget, root);
  }
  QAccessibleInterface* parent = face->parent();
  const auto* owner = parent ? qobject_cast<QWidget*>(parent->object()) : nullptr;
  return QStringLiteral("item %1 of ").arg(parent ? parent->indexOfChild(face) : -1) +
         (owner ? describe(owner, root) : QStringLiteral("?"));
}

bool takesTab(const QWidget* widget) {
  return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible();
}

// The widgets Tab gives the focus to, from the first stop inside `root`
// round the window until the focus comes back or stays put. Keys go to the
// focused widget, as the user's do; the focus is put back afterwards.
QSet<QWidget*> reachedByTab(QWidget* root) {
  QSet<QWidget*> reached;
  QWidget* window = root->window();
  QWidget* start = nullptr;
  for (QWidget* w = root; w && !start; w = w->nextInFocusChain()) {
    if ((w == root || root->isAncestorOf(w)) && takesTab(w)) start = w;
    if (w->nextInFocusChain() == root) break;
  }
  if (!start) return reached;
  const QPointer<QWidget> before = window->focusWidget();
  start->setFocus(Qt::TabFocusReason);
  const int limit = int(window->findChildren<QWidget*>().size()) + 2;
  for (int step = 0; step < limit; ++step) {
    QWidget* now = window->focusWidget();
    if (!now) break;
    reached.insert(now);
    QTest::keyClick(now, Qt::Key_Tab);
    // A field that types Tab is left with Ctrl+Tab.
    if (window->focusWidget() == now) QTest::keyClick(now, Qt::Key_Tab, Qt::ControlModifier);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QWidget* next = window->focusWidget();
    if (next == start || next == now) break;
  }
  if (before) {
    before->setFocus(Qt::OtherFocusReason);
  } else if (QWidget* focus = window->focusWidget()) {
    focus->clearFocus();
  }
  return reached;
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

QStringList faultsIn(QWidget* root) {
  QStringList faults;
  QList<QAccessibleInterface*> nodes;
  collectNodes(QAccessible::queryAccessibleInterface(root), root, nodes, 0);
  for (QAccessibleInterface* face : nodes) {
    if (needsName(face) && face->text(QAccessible::Name).trimmed().isEmpty()) faults << describeNode(face, root);
    if (isBlankLabel(face)) faults << QStringLiteral("blank label: ") + describeNode(face, root);
  }
  if (!root->isVisible()) return faults;
  const QSet<QWidget*> reached = reachedByTab(root);
  // Under an open dialog only the dialog takes the keyboard.
  const QWidget* dialog = openDialogIn(root->window());
  for (QAccessibleInterface* face : nodes) {
    auto* widget = qobject_cast<QWidget*>(face->object());
    if (!widget || !isInteractiveControl(widget) || !takesTab(widget)) continue;
    if (dialog && !dialog->isAncestorOf(widget)) continue;
    if (!isReached(widget, reached)) faults << QStringLiteral("not reached by Tab: ") + describe(widget, root);
  }
  // Whatever Tab stops at is announced: a pane without a name is a stop the
  // user hears nothing of.
  for (QWidget* stop : reached) {
    if (stop != root && !root->isAncestorOf(stop)) continue;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stop);
    if (face && face->text(QAccessible::Name).trimmed().isEmpty()) {
      faults << QStringLiteral("Tab stop without a name: ") + describe(stop, root);
    }
    const bool holdsItems = qobject_cast<QAbstractItemView*>(stop) || qobject_cast<QTabBar*>(stop);
    if (holdsItems && leftItemSaysFocused(stop)) {
      faults << QStringLiteral("item still focused after Tab left: ") + describe(stop, root);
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
QString shownText(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

QStringList clippedLabelsOf(QAbstractButton* button, const QWidget* root) {
  QStringList found;
  if (auto* push = qobject_cast<QPushButton*>(button); push && !push->text().isEmpty()) {
    int need = push->fontMetrics().horizontalAdvance(shownText(push->text()));
    if (!push->icon().isNull()) need += push->iconSize().width();
    if (need > pushButtonContents(push).width()) found << describe(button, root) + QStringLiteral(": ") + push->text();
  }
  for (QLabel* label : button->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!label->isVisibleTo(button) || label->text().isEmpty()) continue;
    // An eliding label asks for its whole text and shows what fits, ending in
    // "…"; a wrapping one needs its lines' height at its width.
    const bool cut = label->wordWrap()
                         ? label->height() < label->heightForWidth(label->width())
                         : !qobject_cast<ElidingLabel*>(label) && label->width() < label->sizeHint().width();
    const bool outside = !button->rect().contains(label->geometry());
    if (cut || outside) found << describe(button, root) + QStringLiteral(": ") + label->text();
  }
  return found;
}

}  // namespace

QStringList widgetsWithOwnStyleSheet(QWidget* root) {
  QStringList found;
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* widget : widgets) {
    if (!widget->styleSheet().isEmpty()) found << describe(widget, root);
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
