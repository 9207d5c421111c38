#include "widgets/accessible_interfaces.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <functional>

namespace veltrix {

namespace {

// A drop-down's list is heard by the drop-down's name when it opens, not as
// a list without one; a list named by its page keeps its own.
void nameListAfter(QComboBox* box) {
  if (!box->accessibleName().isEmpty() && box->view()->accessibleName().isEmpty()) {
    box->view()->setAccessibleName(box->accessibleName());
  }
}

// The drop-down whose list `view` is (it lies in the drop-down's popup), or nullptr.
QComboBox* dropDownOf(QObject* view) {
  constexpr int kPopupDepth = 2;
  QObject* above = view->parent();
  for (int depth = 0; above && depth < kPopupDepth; ++depth, above = above->parent()) {
    if (auto* box = qobject_cast<QComboBox*>(above)) return box->view() == view ? box : nullptr;
  }
  return nullptr;
}

// Names each drop-down's list as it opens, before the list takes the keys
// and a screen reader announces it.
class DropDownListNames : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<QAbstractItemView*>(watched)) {
      if (QComboBox* box = dropDownOf(watched)) nameListAfter(box);
    }
    return false;
  }
};

// A text read without a cursor or a selection: what a drop-down shows, or
// the empty text of a field not shown yet.
class FixedTextInterface : public QAccessibleTextInterface {
 public:
  QString text(int startOffset, int endOffset) const override {
    return fixedText().mid(startOffset, std::max(0, endOffset - startOffset));
  }
  int characterCount() const override { return static_cast<int>(fixedText().size()); }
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

 protected:
  virtual QString fixedText() const = 0;
};

// A drop-down: named by its label, valued by what it shows, which it also
// holds as its text (screen readers on Linux read a drop-down's choice from
// its text: the value they take is a number); its children are the list it
// opens and, when it takes typing, its field.
class ComboAccessible : public QAccessibleWidget, public FixedTextInterface {
 public:
  explicit ComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
  using FixedTextInterface::text;

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return shown();
    if (kind == QAccessible::Name) {
      nameListAfter(box());
      return box()->accessibleName().isEmpty() ? shown() : box()->accessibleName();
    }
    return QAccessibleWidget::text(kind);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // A field that takes typing is its own text, as its child.
    if (type == QAccessible::TextInterface && !box()->lineEdit()) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  int childCount() const override { return box()->lineEdit() ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) {
      nameListAfter(box());
      return QAccessible::queryAccessibleInterface(box()->view());
    }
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

 protected:
  // The shown choice.
  QString fixedText() const override { return shown(); }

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

// A widget that stands for a text field not shown yet: an empty editable
// field of the widget's name, which keys typed on it open. What a screen
// reader inserts goes into the field, which then takes the keys.
class StandInFieldAccessible : public QAccessibleWidget,
                               public FixedTextInterface,
                               public QAccessibleEditableTextInterface {
 public:
  explicit StandInFieldAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {}
  using FixedTextInterface::text;

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return {};
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.readOnly = false;
    state.multiLine = qobject_cast<QPlainTextEdit*>(field()) || qobject_cast<QTextEdit*>(field());
    return state;
  }

  void deleteText(int, int) override {}
  void insertText(int, const QString& text) override { handOn(text); }
  void replaceText(int, int, const QString& text) override { handOn(text); }

 protected:
  // Empty, the caret at its start.
  QString fixedText() const override { return {}; }

 private:
  QWidget* field() const {
    return qobject_cast<QWidget*>(widget()->property(kAccessibleStandInProperty).value<QObject*>());
  }

  void handOn(const QString& text) {
    QWidget* target = field();
    QAccessibleInterface* face = target ? QAccessible::queryAccessibleInterface(target) : nullptr;
    QAccessibleEditableTextInterface* editable = face ? face->editableTextInterface() : nullptr;
    if (!editable) return;
    editable->insertText(face->textInterface() ? face->textInterface()->cursorPosition() : 0, text);
    target->setFocus(Qt::OtherFocusReason);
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
  if (widget && widget->property(kAccessibleStandInProperty).isValid()) return new StandInFieldAccessible(widget);
  if (widget && widget->property(kAccessibleRoleProperty).isValid()) {
    return new QAccessibleWidget(widget, QAccessible::Role(widget->property(kAccessibleRoleProperty).toInt()));
  }
  return nullptr;
}

}  // namespace

void installAccessibleInterfaces() {
  static const bool installed = [] {
    QAccessible::installFactory(&factory);
    qApp->installEventFilter(new DropDownListNames(qApp));
    return true;
  }();
  Q_UNUSED(installed);
}

namespace {

// An interface made before the widget's property was set is Qt's own
// (a screen reader asked, a name was set): dropped, the next question makes ours.
void dropQtsInterface(QWidget* widget, const std::function<bool(QAccessibleInterface*)>& ours) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  if (face && !ours(face)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

}  // namespace

void setAccessibleStandIn(QWidget* widget, QWidget* field) {
  installAccessibleInterfaces();
  widget->setProperty(kAccessibleStandInProperty, QVariant::fromValue<QObject*>(field));
  dropQtsInterface(widget, [](QAccessibleInterface* face) { return face->editableTextInterface() != nullptr; });
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
  installAccessibleInterfaces();
  widget->setProperty(kAccessibleRoleProperty, int(role));
  dropQtsInterface(widget, [role](QAccessibleInterface* face) { return face->role() == role; });
}

void announcePopupShown(QObject* owner) {
  QAccessibleEvent changed(owner, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&changed);
}

}  // namespace veltrix
