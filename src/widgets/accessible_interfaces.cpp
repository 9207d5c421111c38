#include "widgets/accessible_interfaces.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace veltrix {

namespace {

// A drop-down: named by its label, valued by what it shows, which it also
// holds as its text (screen readers on Linux read a drop-down's choice from
// its text: the value they take is a number); its children are the list it
// opens and, when it takes typing, its field.
class ComboAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return shown();
    if (kind == QAccessible::Name) return box()->accessibleName().isEmpty() ? shown() : box()->accessibleName();
    return QAccessibleWidget::text(kind);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // A field that takes typing is its own text, as its child.
    if (type == QAccessible::TextInterface && !box()->lineEdit()) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // The shown choice, read-only, without a cursor or a selection.
  QString text(int startOffset, int endOffset) const override {
    return shown().mid(startOffset, std::max(0, endOffset - startOffset));
  }
  int characterCount() const override { return static_cast<int>(shown().size()); }
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return {};
  }

  int childCount() const override { return box()->lineEdit() ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->lineEdit()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    if (child->object() == box()->view()) return 0;
    if (box()->lineEdit() && child->object() == box()->lineEdit()) return 1;
    return -1;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = box()->view()->isVisible();
    state.editable = box()->isEditable();
    return state;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    if (box()->view()->isVisible()) {
      box()->hidePopup();
    } else {
      box()->showPopup();
    }
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
  QString shown() const {
    return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
  }
};

// A widget with a popup window: while the popup shows, it is the widget's
// last child.
class PopupOwnerAccessible : public QAccessibleWidget {
 public:
  explicit PopupOwnerAccessible(QWidget* owner) : QAccessibleWidget(owner) {}

  int childCount() const override { return QAccessibleWidget::childCount() + (shownPopup() ? 1 : 0); }

  QAccessibleInterface* child(int index) const override {
    const int own = QAccessibleWidget::childCount();
    if (index < own) return QAccessibleWidget::child(index);
    QWidget* popup = shownPopup();
    return index == own && popup ? QAccessible::queryAccessibleInterface(popup) : nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    QWidget* popup = shownPopup();
    if (child && popup && child->object() == popup) return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
  }

 private:
  QWidget* shownPopup() const {
    auto* popup = qobject_cast<QWidget*>(widget()->property(kAccessiblePopupProperty).value<QObject*>());
    return popup && popup->isVisible() ? popup : nullptr;
  }
};

// The part of a text field its text is drawn in. Qt makes the field take
// the focus given to it, and tells it as focused with the field; a screen
// reader that follows the innermost focused part then reads an unnamed
// filler instead of the named field. It is the field's own drawing, never focused.
class TextViewportAccessible : public QAccessibleWidget {
 public:
  explicit TextViewportAccessible(QWidget* viewport) : QAccessibleWidget(viewport) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.focused = false;
    state.focusable = false;
    return state;
  }
};

bool isTextViewport(const QWidget* widget) {
  QWidget* field = widget->parentWidget();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return plain->viewport() == widget;
  if (auto* rich = qobject_cast<QTextEdit*>(field)) return rich->viewport() == widget;
  return false;
}

QAccessibleInterface* factory(const QString&, QObject* object) {
  if (auto* box = qobject_cast<QComboBox*>(object)) return new ComboAccessible(box);
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget && isTextViewport(widget)) return new TextViewportAccessible(widget);
  if (widget && widget->property(kAccessiblePopupProperty).isValid()) return new PopupOwnerAccessible(widget);
  return nullptr;
}

}  // namespace

void installAccessibleInterfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(&factory);
    return true;
  }();
  Q_UNUSED(installed);
}

void announcePopupShown(QObject* owner) {
  QAccessibleEvent changed(owner, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&changed);
}

}  // namespace veltrix
