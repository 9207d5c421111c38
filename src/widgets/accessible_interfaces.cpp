#include "widgets/accessible_interfaces.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace veltrix {

namespace {

// A drop-down: named by its label, valued by what it shows; its children are
// the list it opens and, when it takes typing, its field.
class ComboAccessible : public QAccessibleWidget {
 public:
  explicit ComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    const QString shown = box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
    if (kind == QAccessible::Value) return shown;
    if (kind == QAccessible::Name) return box()->accessibleName().isEmpty() ? shown : box()->accessibleName();
    return QAccessibleWidget::text(kind);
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

QAccessibleInterface* factory(const QString&, QObject* object) {
  if (auto* box = qobject_cast<QComboBox*>(object)) return new ComboAccessible(box);
  auto* widget = qobject_cast<QWidget*>(object);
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
