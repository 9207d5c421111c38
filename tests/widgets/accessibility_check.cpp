/*
 * Walks a built widget tree and returns faults as lines of text, an empty list meaning none were
 * found. Three checks share this form: controls with no name, buttons whose label is cut, and
 * widgets with a style sheet of their own. Each collects candidates with findChildren, filters
 * them and has describe() say where the widget sits below the root. Nothing is changed or kept
 * between calls, but sizes are read as they stand, so lay the page out before the clipping check.
 */
#include "widgets/accessibility_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

namespace veltrix::test {

namespace {

// Climbs from the widget to the root, prepending each step so the path reads from the outside in.
// A widget without an object name shows its class, as in "QLineEdit at form/QWidget/name"; the
// root itself is left out.
QString describe(const QWidget* widget, const QWidget* root) {
  QStringList path;
  for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
    path.prepend(w->objectName().isEmpty() ? QString::fromUtf8(w->metaObject()->className()) : w->objectName());
  }
  return QString::fromUtf8(widget->metaObject()->className()) + QStringLiteral(" at ") + path.join(QLatin1Char('/'));
}

// A name set on the widget wins; otherwise the accessibility interface is asked, which can offer a
// button's own text. No interface gives an empty string, which counts as no name.
QString accessibleNameOf(QWidget* widget) {
  if (!widget->accessibleName().trimmed().isEmpty()) return widget->accessibleName();
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name).trimmed() : QString();
}

}  // namespace

bool isInteractiveControl(const QWidget* widget) {
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget) ||
         qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
         qobject_cast<const QTabBar*>(widget);
}

QStringList controlsWithoutAccessibleName(QWidget* root) {
  QStringList missing;
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  // findChildren leaves out the root, which may be a control itself.
  widgets.prepend(root);
  for (QWidget* widget : widgets) {
    // isVisibleTo asks whether the widget would show if the root did, so a page inside an unshown
    // window can still be checked.
    if (!isInteractiveControl(widget) || !widget->isVisibleTo(root)) continue;
    // Scroll bars and the like that the keyboard never reaches belong to
    // their named view.
    if (widget->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractButton*>(widget)) continue;
    // A field's own icon buttons speak through the field.
    if (qobject_cast<QLineEdit*>(widget->parentWidget()) && qobject_cast<QAbstractButton*>(widget)) continue;
    // Spin boxes and editable combo boxes speak through their own name.
    if (qobject_cast<QLineEdit*>(widget) &&
        (qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) || qobject_cast<QComboBox*>(widget->parentWidget()))) {
      continue;
    }
    if (accessibleNameOf(widget).isEmpty()) missing.append(describe(widget, root));
  }
  return missing;
}

namespace {

// Where a push button draws its own text and icon.
QRect pushButtonContents(QPushButton* button) {
  QStyleOptionButton option;
  // initFrom knows only what every widget has, so the text, icon and icon size are filled in by
  // hand.
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

// The text a button shows: "&&" draws one "&", a lone "&" marks the shortcut letter.
QString shownText(QString text) {
  // Doubled ampersands are parked as \x01 so that removing the single ones spares them: "&Save &&
  // Close" becomes "Save & Close".
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

QStringList clippedLabelsOf(QAbstractButton* button, const QWidget* root) {
  QStringList found;
  if (auto* push = qobject_cast<QPushButton*>(button); push && !push->text().isEmpty()) {
    int need = push->fontMetrics().horizontalAdvance(shownText(push->text()));
    if (!push->icon().isNull()) need += push->iconSize().width();
    // With a 60 px text and a 16 px icon the need is 76 px: a contents area of 76 passes, one of
    // 75 is reported.
    if (need > pushButtonContents(push).width()) found << describe(button, root) + QStringLiteral(": ") + push->text();
  }
  for (QLabel* label : button->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!label->isVisibleTo(button) || label->text().isEmpty()) continue;
    const bool cut = label->width() < label->sizeHint().width();
    // A direct child's geometry is in the button's own coordinates, so the two rectangles compare
    // without mapping.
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
    // styleSheet() returns only what was set on this widget, so a sheet inherited from a parent or
    // the application is not reported.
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
