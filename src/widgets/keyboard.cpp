#include "widgets/keyboard.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include "widgets/veltrix_dialog.h"

namespace veltrix {

bool insideFrameChrome(const QWidget* widget, const QWidget* root) {
  for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
    if (w->property(kFrameChromeProperty).toBool()) return true;
  }
  return false;
}

namespace {

// The focused button takes Enter before anything above it sees the key.
class EnterPressesButtons : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) || key->isAutoRepeat()) return false;
    auto* button = pressableButton(watched);
    if (!button || !button->isEnabled() || !button->hasFocus()) return false;
    button->click();
    return true;
  }

 private:
  static QAbstractButton* pressableButton(QObject* watched) {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // A check box or radio button is checked with Space; Enter is its dialog's.
    if (!button || qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) return nullptr;
    // A push button that is a default one already takes Enter itself.
    auto* push = qobject_cast<QPushButton*>(button);
    return push && push->autoDefault() ? nullptr : button;
  }
};

}  // namespace

bool isInputWidget(const QWidget* widget) {
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) return true;
  if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
  if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
  return false;
}

namespace {

QWidget* firstInputIn(QWidget* root, bool chromeToo) {
  // The Tab chain is the order the user moves in; it is a ring through the window.
  QWidget* widget = root->nextInFocusChain();
  for (; widget && widget != root; widget = widget->nextInFocusChain()) {
    if (!root->isAncestorOf(widget)) continue;
    if (!isInputWidget(widget) || !widget->isEnabled() || !widget->isVisibleTo(root)) continue;
    if (widget->focusPolicy() == Qt::NoFocus || (!chromeToo && insideFrameChrome(widget, root))) continue;
    return widget;
  }
  return nullptr;
}

}  // namespace

QWidget* firstInput(QWidget* root) { return firstInputIn(root, false); }

namespace {

QWidget* firstControlIn(QWidget* root, const QWidget* skip, bool safeOnly) {
  const auto takesTab = [root, safeOnly](const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() && widget->isEnabled() &&
           (widget == root || widget->isVisibleTo(root)) && !insideFrameChrome(widget, root) &&
           !(safeOnly && widget->property(kDestructiveProperty).toBool());
  };
  if (root->isVisible() && takesTab(root)) return root;
  for (QWidget* widget = root->nextInFocusChain(); widget && widget != root; widget = widget->nextInFocusChain()) {
    if (!root->isAncestorOf(widget) || (skip && (widget == skip || skip->isAncestorOf(widget)))) continue;
    if (takesTab(widget)) return widget;
  }
  return nullptr;
}

}  // namespace

void markDestructive(QWidget* control) { control->setProperty(kDestructiveProperty, true); }

QWidget* firstFocusable(QWidget* root, const QWidget* skip) { return firstControlIn(root, skip, false); }

QWidget* firstSafeControl(QWidget* root, const QWidget* skip) { return firstControlIn(root, skip, true); }

void focusNextStopWithin(QWidget* part, bool next) {
  QWidget* from = QApplication::focusWidget();
  if (!from || !part->isAncestorOf(from)) from = part;
  const auto step = [next](QWidget* widget) {
    return next ? widget->nextInFocusChain() : widget->previousInFocusChain();
  };
  for (QWidget* widget = step(from); widget && widget != from; widget = step(widget)) {
    if (part->isAncestorOf(widget) && firstFocusable(widget) == widget) {
      widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

namespace {

// Qt 6.4 leaves the order as it was when `first` ends its window's Tab chain
// (a control just added to a page goes there); with a stand-in after it for
// the call, the order is set.
void setTabOrderAfter(QWidget* first, QWidget* second) {
  if (first->nextInFocusChain() != first->window()) {
    QWidget::setTabOrder(first, second);
    return;
  }
  QWidget endOfChain(first->window());
  endOfChain.setFocusPolicy(Qt::TabFocus);
  QWidget::setTabOrder(first, second);
}

}  // namespace

QList<QWidget*> tabStopsIn(const QWidget* part) {
  QList<QWidget*> stops;
  QWidget* start = part->window();
  QWidget* widget = start;
  do {
    if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
        (widget == part || part->isAncestorOf(widget))) {
      stops << widget;
    }
    widget = widget->nextInFocusChain();
  } while (widget && widget != start);
  return stops;
}

void chainTabStops(const QList<QWidget*>& parts) {
  QList<QList<QWidget*>> stopsOfPart(parts.size());
  QList<QWidget*> seen;
  for (qsizetype i = parts.size() - 1; i >= 0; --i) {
    if (!parts[i]) continue;
    for (QWidget* stop : tabStopsIn(parts[i])) {
      // The innermost part: listed parts inside this one took theirs already.
      bool inner = false;
      for (qsizetype j = 0; j < parts.size() && !inner; ++j) {
        inner = j != i && parts[j] && parts[i]->isAncestorOf(parts[j]) &&
                (stop == parts[j] || parts[j]->isAncestorOf(stop));
      }
      if (!inner && !seen.contains(stop)) {
        stopsOfPart[i] << stop;
        seen << stop;
      }
    }
  }
  QWidget* previous = nullptr;
  for (const QList<QWidget*>& stops : stopsOfPart) {
    for (QWidget* stop : stops) {
      if (previous) setTabOrderAfter(previous, stop);
      previous = stop;
    }
  }
}

bool focusFirstInput(QWidget* root) {
  QWidget* input = firstInput(root);
  if (!input) return false;
  input->setFocus(Qt::OtherFocusReason);
  return true;
}

bool focusOpenedPage(QWidget* root, PageOpening opening) {
  QWidget* target = firstInputIn(root, false);
  if (opening == PageOpening::byAction && !target) target = firstSafeControl(root);
  if (!target) target = firstInputIn(root, true);
  if (!target) target = firstSafeControl(root);
  if (!target) return false;
  target->setFocus(Qt::OtherFocusReason);
  return true;
}

namespace {

// Tells screen readers that `part` (an item, a tab) gained or lost the focus
// state: a reader keeps the state it last heard.
void tellFocusChanged(QAccessibleInterface* part) {
  if (!part) return;
  QAccessible::State changed;
  changed.focused = true;
  QAccessibleStateChangeEvent event(part, changed);
  QAccessible::updateAccessibility(&event);
}

// The screen reader's item of `index`: a cell of Qt's item views, a child
// of the views that show their rows as children (row-widget lists).
QAccessibleInterface* accessibleItem(QAbstractItemView* view, const QModelIndex& index) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
  if (!face) return nullptr;
  if (QAccessibleTableInterface* cells = face->tableInterface()) return cells->cellAt(index.row(), index.column());
  return face->child(index.row());
}

// Reads the events of one widget for as long as it is a `W`: a widget being
// destroyed still sends its last focus events from QWidget's destructor,
// when its own part (the view's selection, the bar's tabs) is gone; those go
// unread.
template <typename W>
class WidgetEventReader : public QObject {
 public:
  explicit WidgetEventReader(W* widget) : QObject(widget) { widget->installEventFilter(this); }

 protected:
  virtual void read(W& widget, QEvent* event) = 0;

 private:
  bool eventFilter(QObject* watched, QEvent* event) final {
    if (auto* widget = qobject_cast<W*>(watched)) read(*widget, event);
    return false;
  }
};

// Drops the view's cursor when the keyboard leaves and takes it back when
// the keyboard returns, before the view announces its item.
class ItemFocusFollowsView : public WidgetEventReader<QAbstractItemView> {
 public:
  using WidgetEventReader::WidgetEventReader;

 protected:
  void read(QAbstractItemView& view, QEvent* event) override {
    QItemSelectionModel* cursor = view.selectionModel();
    if (!cursor) return;
    if (event->type() == QEvent::FocusOut && cursor->currentIndex().isValid()) {
      const QModelIndex current = cursor->currentIndex();
      left_ = current;
      leftPlace_ = {current.row(), current.column()};
      leftName_ = spokenItemName(view, current);
      cursor->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
      if (QAccessible::isActive()) tellFocusChanged(accessibleItem(&view, current));
    } else if (event->type() == QEvent::FocusIn) {
      // The program may have set a cursor of its own meanwhile; it stays.
      if (!cursor->currentIndex().isValid() && itemLeft(view).isValid()) {
        cursor->setCurrentIndex(itemLeft(view), QItemSelectionModel::NoUpdate);
      }
      const QModelIndex current = cursor->currentIndex();
      tellNameIfChanged(view, current);
      if (current.isValid() && QAccessible::isActive()) tellFocusChanged(accessibleItem(&view, current));
    }
  }

 private:
  QModelIndex itemLeft(const QAbstractItemView& view) const {
    if (left_.isValid()) return left_;
    const QAbstractItemModel* model = view.model();
    if (!model || leftPlace_.first < 0) return {};
    const QModelIndex place = model->index(leftPlace_.first, leftPlace_.second, view.rootIndex());
    return place.flags() & Qt::ItemIsEnabled ? place : QModelIndex();
  }

  static QString spokenItemName(QAbstractItemView& view, const QModelIndex& index) {
    QAccessibleInterface* item = index.isValid() ? accessibleItem(&view, index) : nullptr;
    return item ? item->text(QAccessible::Name) : QString();
  }

  // A screen reader keeps the name it last heard of an item: the item the
  // keyboard comes back to, changed while it was away (a value chosen in a
  // list over the table), is told renamed before its focus is, or the old
  // value would be heard.
  void tellNameIfChanged(QAbstractItemView& view, const QModelIndex& current) {
    const bool sameItem =
        current.isValid() && current.row() == leftPlace_.first && current.column() == leftPlace_.second;
    if (!sameItem || spokenItemName(view, current) == leftName_) return;
    if (QAccessibleInterface* item = accessibleItem(&view, current)) {
      QAccessibleEvent renamed(item, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&renamed);
    }
  }

  QPersistentModelIndex left_;
  std::pair<int, int> leftPlace_{-1, -1};
  QString leftName_;
};

// The bars that show their tabs through TabBarAccessible.
constexpr const char* kTabFocusWithBarProperty = "tabFocusWithBar";

// A tab of such a bar, as Qt shows it but for its focus and selection.
class BarTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  BarTabAccessible(QTabBar* bar, int index) : bar_(bar), index_(index) {}

  int index() const { return index_; }

  bool isValid() const override { return bar_ && index_ < bar_->count(); }
  QObject* object() const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::PageTab; }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    const bool current = index_ == bar_->currentIndex();
    state.focusable = bar_->focusPolicy() != Qt::NoFocus;
    state.focused = current && bar_->hasFocus();
    state.selectable = true;
    state.selected = current;
    state.disabled = !bar_->isEnabled() || !bar_->isTabEnabled(index_);
    state.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
    return state;
  }

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect tab = bar_->tabRect(index_);
    return {bar_->mapToGlobal(tab.topLeft()), tab.size()};
  }

  QString text(QAccessible::Text kind) const override {
    if (!isValid()) return {};
    switch (kind) {
      case QAccessible::Name: {
        const QString name = bar_->accessibleTabName(index_);
        return name.isEmpty() ? withoutMnemonic(bar_->tabText(index_)) : name;
      }
      case QAccessible::Description:
        return bar_->tabToolTip(index_);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (isValid() && action == pressAction()) bar_->setCurrentIndex(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  static QString withoutMnemonic(QString text) {
    static const QRegularExpression mnemonic(QStringLiteral("&(.)"));
    return text.replace(mnemonic, QStringLiteral("\\1"));
  }

  QPointer<QTabBar> bar_;
  int index_;
};

// The bar: its tabs, then its own child widgets (the scroll buttons).
class TabBarAccessible : public QAccessibleWidget {
 public:
  explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
  ~TabBarAccessible() override {
    for (const QAccessible::Id id : std::as_const(tabs_)) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return bar()->count() + QAccessibleWidget::childCount(); }

  QAccessibleInterface* child(int index) const override {
    if (index < 0) return nullptr;
    if (index >= bar()->count()) return QAccessibleWidget::child(index - bar()->count());
    if (const QAccessible::Id id = tabs_.value(index)) return QAccessible::accessibleInterface(id);
    auto* tab = new BarTabAccessible(bar(), index);
    tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (const auto* tab = dynamic_cast<const BarTabAccessible*>(child))
      return tab->parent() == this ? tab->index() : -1;
    const int widget = QAccessibleWidget::indexOfChild(child);
    return widget < 0 ? -1 : bar()->count() + widget;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    const int tab = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
    return tab >= 0 ? child(tab) : QAccessibleWidget::childAt(x, y);
  }

  QAccessibleInterface* focusChild() const override {
    return bar()->hasFocus() && bar()->currentIndex() >= 0 ? child(bar()->currentIndex()) : nullptr;
  }

  // Named by its current tab, as Qt names a bar.
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name && bar()->currentIndex() >= 0) return child(bar()->currentIndex())->text(kind);
    return QAccessibleWidget::text(kind);
  }

 private:
  QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }

  mutable QHash<int, QAccessible::Id> tabs_;
};

QAccessibleInterface* tabBarFactory(const QString&, QObject* object) {
  auto* bar = qobject_cast<QTabBar*>(object);
  return bar && bar->property(kTabFocusWithBarProperty).toBool() ? new TabBarAccessible(bar) : nullptr;
}

// Tells the reader of the current tab's focus as the bar's changes.
class TabFocusFollowsBar : public WidgetEventReader<QTabBar> {
 public:
  using WidgetEventReader::WidgetEventReader;

 protected:
  void read(QTabBar& bar, QEvent* event) override {
    const bool focusChange = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    if (focusChange && QAccessible::isActive() && bar.currentIndex() >= 0) {
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&bar);
      tellFocusChanged(face ? face->child(bar.currentIndex()) : nullptr);
    }
  }
};

}  // namespace

void keepItemFocusWithView(QAbstractItemView* view) { new ItemFocusFollowsView(view); }

void keepTabFocusWithBar(QTabBar* bar) {
  static const bool installed = [] {
    QAccessible::installFactory(&tabBarFactory);
    return true;
  }();
  Q_UNUSED(installed);
  bar->setProperty(kTabFocusWithBarProperty, true);
  // Qt may have made and kept the bar's interface already (adding a tab, a
  // screen reader asking): it is dropped so that the next question gets ours.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
  if (face && !dynamic_cast<TabBarAccessible*>(face)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
  }
  new TabFocusFollowsBar(bar);
}

void setUpKeyboardTable(QTableView* table, QAbstractItemView::SelectionMode selection) {
  keepItemFocusWithView(table);
  table->setSelectionMode(selection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setTabKeyNavigation(false);
}

void installEnterPressesButtons() {
  static const bool installed = [] {
    qApp->installEventFilter(new EnterPressesButtons(qApp));
    return true;
  }();
  Q_UNUSED(installed);
}

namespace {

// The open dialog's panel that holds the widget, else its window: the part
// the focus stays in.
QWidget* focusScopeOf(QWidget* widget) {
  for (QWidget* panel : openDialogPanels()) {
    if (panel->isAncestorOf(widget)) return panel;
  }
  return widget->window();
}

// A control Tab stops at below `root`, shown, enabled and outside the chrome.
bool reachableControl(const QWidget* widget, const QWidget* root) {
  return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() && widget->isEnabled() &&
         widget->isVisible() && !insideFrameChrome(widget, widget->window()) &&
         (widget == root || root->isAncestorOf(widget));
}

// Whether the layout, or one nested in it, holds the widget.
bool layoutHolds(const QLayout* layout, const QWidget* widget) {
  for (int i = 0; layout && i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == widget || layoutHolds(item->layout(), widget)) return true;
  }
  return false;
}

// Whether the widget shows now or once the event loop turns: a widget just
// put in the layout of a shown part shows then, unless hidden on purpose.
bool shownOrShowing(const QWidget* widget) {
  for (; widget && !widget->isVisible(); widget = widget->parentWidget()) {
    if (widget->isWindow() || (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))) {
      return false;
    }
    if (widget->isHidden() &&
        !layoutHolds(widget->parentWidget() ? widget->parentWidget()->layout() : nullptr, widget)) {
      return false;
    }
  }
  return widget != nullptr;
}

// A control below `root` that Tab reaches now or once it shows.
bool reachableOnceShown(const QWidget* widget, const QWidget* root) {
  return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() && widget->isEnabled() &&
         shownOrShowing(widget) && !insideFrameChrome(widget, widget->window()) && root->isAncestorOf(widget);
}

QString spokenName(const QWidget* widget) {
  if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  return {};
}

QRect drawnRect(const QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }

// How far apart two drawn rectangles are: 0 when they touch or overlap.
int distanceBetween(const QRect& a, const QRect& b) {
  const int dx = std::max({0, a.left() - b.right(), b.left() - a.right()});
  const int dy = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
  return dx + dy;
}

// The control in `around` for the place: the one built anew in its stead, or the nearest drawn.
QWidget* nearestWithin(QWidget* around, const FocusPlace& place, const QWidget* skip) {
  QList<QWidget*> controls;
  for (QWidget* widget : around->findChildren<QWidget*>()) {
    if (skip && (widget == skip || skip->isAncestorOf(widget))) continue;
    // The control built anew may show only once the event loop turns.
    if (!place.name.isEmpty() && widget->metaObject()->className() == place.className &&
        spokenName(widget) == place.name && reachableOnceShown(widget, around)) {
      return widget;
    }
    if (reachableControl(widget, around)) controls << widget;
  }
  QWidget* nearest = nullptr;
  int best = 0;
  for (QWidget* widget : std::as_const(controls)) {
    const int distance = distanceBetween(drawnRect(widget), place.drawn);
    if (!nearest || distance < best) {
      nearest = widget;
      best = distance;
    }
  }
  return nearest;
}

// The page a stack of pages shows; nullptr for a widget that is no such stack.
QWidget* shownPageOf(QWidget* widget) {
  if (auto* stack = qobject_cast<QStackedWidget*>(widget)) return stack->currentWidget();
  if (auto* stack = qobject_cast<QStackedLayout*>(widget->layout())) return stack->currentWidget();
  return nullptr;
}

bool usableControl(const QWidget* widget) {
  return widget && widget->isVisible() && widget->isEnabled() && !widget->window()->isHidden();
}

// Whether the user fills the widget in: an input, or a drop-down whose
// value is chosen from its list (a status, a stage), which a form needs
// filled as much as a field.
bool fillable(const QWidget* widget) { return isInputWidget(widget) || qobject_cast<const QComboBox*>(widget); }

QWidget* inputAfter(QWidget* part, QWidget* scope) {
  bool past = false;
  for (QWidget* stop : tabStopsIn(scope)) {
    if (stop == part || part->isAncestorOf(stop)) {
      past = true;
    } else if (past && fillable(stop) && reachableControl(stop, scope)) {
      return stop;
    }
  }
  return nullptr;
}

// The default button of the nearest part around `part`, up to `scope`, that holds one Tab reaches.
QWidget* defaultButtonAround(QWidget* part, QWidget* scope) {
  for (QWidget* around = part->parentWidget(); around; around = around->parentWidget()) {
    for (QPushButton* button : around->findChildren<QPushButton*>()) {
      if (button->isDefault() && reachableControl(button, scope)) return button;
    }
    if (around == scope) break;
  }
  return nullptr;
}

bool holdsNoText(const QWidget* input) {
  if (const auto* line = qobject_cast<const QLineEdit*>(input)) return line->text().isEmpty();
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(input)) return spin->text().isEmpty();
  if (const auto* combo = qobject_cast<const QComboBox*>(input)) {
    return combo->isEditable() ? combo->currentText().isEmpty() : combo->currentIndex() < 0;
  }
  if (const auto* text = qobject_cast<const QTextEdit*>(input)) return text->document()->isEmpty();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(input)) return plain->document()->isEmpty();
  return false;
}

// The first input before `part` still empty, else the first input before it.
QWidget* inputBefore(QWidget* part, QWidget* scope) {
  QWidget* first = nullptr;
  for (QWidget* stop : tabStopsIn(scope)) {
    if (stop == part || part->isAncestorOf(stop)) break;
    if (!fillable(stop) || !reachableControl(stop, scope)) continue;
    if (holdsNoText(stop)) return stop;
    if (!first) first = stop;
  }
  return first;
}

}  // namespace

QWidget* nextInputAfter(QWidget* part) { return inputAfter(part, focusScopeOf(part)); }

QWidget* controlAfterFilling(QWidget* part) {
  QWidget* scope = focusScopeOf(part);
  if (QWidget* next = inputAfter(part, scope)) return next;
  if (QWidget* confirm = defaultButtonAround(part, scope)) return confirm;
  return inputBefore(part, scope);
}

namespace {
// Counts the program's own placings of the focus, for the rule that keeps
// it on the page to tell them from Qt's moves.
std::uint64_t programPlacings = 0;

// Set while the program takes the focus off on purpose (takeFocusOff).
bool takingFocusOff = false;

// Counts the moves of the focus that someone chose: the user's (a key, a
// click) and the program's own. Qt's own moves, from a control that went
// (hidden, turned off, deleted) or to nowhere (the window left), do not count.
class ChosenFocusMoves : public QObject {
 public:
  static std::uint64_t count() { return instance().count_; }

 private:
  explicit ChosenFocusMoves(QObject* parent) : QObject(parent) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
      if (old && now && old->isVisible() && old->isEnabled()) ++count_;
    });
  }
  static ChosenFocusMoves& instance() {
    static auto* moves = new ChosenFocusMoves(qApp);
    return *moves;
  }

  std::uint64_t count_ = 0;
};

// Whether the user or the program placed the focus since the counts were taken.
bool focusPlacedSince(std::uint64_t placings, std::uint64_t moves) {
  return placings != programPlacings || moves != ChosenFocusMoves::count();
}

// Gives a control that shows once the event loop turns the focus when it
// shows, however long that takes (a busy machine, a part built again as
// each answer comes), unless the user or the program placed the focus
// elsewhere meanwhile. A control whose part is built anew again before it
// showed hands the focus on to the control built in its stead, else to the
// nearest control of its place: the focus the program placed is not
// dropped on the way.
class FocusOnceShown : public QObject {
 public:
  explicit FocusOnceShown(QWidget* control)
      : QObject(qApp), place_(focusPlaceOf(control)), placings_(programPlacings), moves_(ChosenFocusMoves::count()) {
    waitingOne() = this;
    watch(control);
    // Another place chosen ends the wait at once, not at the control's show.
    connect(qApp, &QApplication::focusChanged, this, [this] {
      if (placedElsewhere()) deleteLater();
    });
  }
  ~FocusOnceShown() override {
    if (waitingOne() == this) waitingOne() = nullptr;
  }

  // Whether a control the program gave the focus to is still to show, and
  // nothing placed the focus elsewhere since: it decides where the focus goes.
  static bool waiting() { return waitingOne() && !waitingOne()->placedElsewhere(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // After the show (or the hide) has gone through the parts below the control.
    if (watched == control_ && (event->type() == QEvent::Show || event->type() == QEvent::HideToParent)) lookLater();
    return QObject::eventFilter(watched, event);
  }

 private:
  static FocusOnceShown*& waitingOne() {
    static FocusOnceShown* one = nullptr;
    return one;
  }
  bool placedElsewhere() const { return focusPlacedSince(placings_, moves_); }

  void watch(QWidget* control) {
    if (control_) control_->removeEventFilter(this);
    control_ = control;
    place_.control = control;
    control->installEventFilter(this);
    connect(control, &QObject::destroyed, this, &FocusOnceShown::lookLater);
  }
  void lookLater() { QMetaObject::invokeMethod(this, &FocusOnceShown::look, Qt::QueuedConnection); }

  void look() {
    if (placedElsewhere()) return deleteLater();
    if (control_ && control_->isVisible() && control_->isEnabled()) return land(control_);
    if (control_ && shownOrShowing(control_)) return;
    QWidget* stead = controlNearest(place_);
    if (!stead) return deleteLater();
    if (stead->isVisible()) return land(stead);
    watch(stead);
  }
  void land(QWidget* control) {
    ++programPlacings;
    control->setFocus(kProgramFocusReason);
    deleteLater();
  }

  FocusPlace place_;
  QPointer<QWidget> control_;
  std::uint64_t placings_;
  std::uint64_t moves_;
};

// Looks again a turn after a widget below the root shows or is turned on,
// until the look is done, the root goes, or the focus is placed.
class LookAsPartsShow : public QObject {
 public:
  LookAsPartsShow(QWidget* root, std::function<bool()> look)
      : QObject(qApp),
        root_(root),
        look_(std::move(look)),
        placings_(programPlacings),
        moves_(ChosenFocusMoves::count()) {
    connect(root, &QObject::destroyed, this, &QObject::deleteLater);
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show && event->type() != QEvent::EnabledChange) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (asked_ || !widget || !root_ || (widget != root_ && !root_->isAncestorOf(widget))) return false;
    asked_ = true;
    QMetaObject::invokeMethod(this, &LookAsPartsShow::lookNow, Qt::QueuedConnection);
    return false;
  }

 private:
  void lookNow() {
    asked_ = false;
    if (!root_ || focusPlacedSince(placings_, moves_) || look_()) deleteLater();
  }

  QPointer<QWidget> root_;
  std::function<bool()> look_;
  std::uint64_t placings_;
  std::uint64_t moves_;
  bool asked_ = false;
};

}  // namespace

void lookAgainAsPartsShow(QWidget* root, std::function<bool()> look) { new LookAsPartsShow(root, std::move(look)); }

void placeFocus(QWidget* control) {
  if (control->isVisible()) {
    ++programPlacings;
    control->setFocus(kProgramFocusReason);
    return;
  }
  // The control that never shows is left: the focus stays where it is.
  if (!shownOrShowing(control)) return;
  ++programPlacings;
  new FocusOnceShown(control);
}

void takeFocusOff() {
  QWidget* focused = QApplication::focusWidget();
  if (!focused) return;
  const QScopedValueRollback taking(takingFocusOff, true);
  focused->clearFocus();
}

FocusPlace focusPlaceOf(QWidget* control) {
  FocusPlace place;
  place.control = control;
  for (QWidget* widget = control->parentWidget(); widget; widget = widget->parentWidget()) {
    place.around.append(widget);
    if (widget->isWindow()) break;
  }
  place.name = spokenName(control);
  place.className = control->metaObject()->className();
  place.drawn = drawnRect(control);
  return place;
}

QWidget* controlNearest(const FocusPlace& place, const QWidget* skip) {
  if (place.control && reachableControl(place.control, place.control)) return place.control;
  for (const QPointer<QWidget>& around : place.around) {
    if (!around || !around->isVisible()) continue;
    // A page stack shows another page: its user starts at its first input.
    if (QWidget* page = shownPageOf(around)) {
      // The control the page chose for itself as it was built, if any.
      if (QWidget* chosen = page->focusWidget(); chosen && reachableControl(chosen, page)) return chosen;
      if (QWidget* input = firstInput(page)) return input;
      if (QWidget* control = firstSafeControl(page, skip); control && control != page) return control;
      continue;
    }
    if (QWidget* found = nearestWithin(around, place, skip)) return found;
  }
  return nullptr;
}

namespace {

// Scrolls each scroll area around `control`, the innermost first, until
// it shows the control: a keyboard user sees where the keys are.
void bringIntoView(QWidget* control) {
  for (QWidget* around = control->parentWidget(); around && !around->isWindow(); around = around->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(around);
    if (area && area->widget() && area->widget()->isAncestorOf(control)) area->ensureWidgetVisible(control);
  }
}

// Brings the control into view again each time the content of a scroll
// area around it is laid out anew (a part rebuilt after the focus came),
// for as long as it keeps the focus.
void keepInView(QWidget* control) {
  class Keeper : public QObject {
   public:
    explicit Keeper(QWidget* watched) : QObject(watched), control_(watched) {
      for (QWidget* around = watched->parentWidget(); around && !around->isWindow(); around = around->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(around); area && area->widget()) {
          area->widget()->installEventFilter(this);
        }
      }
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != control_) deleteLater();
      });
    }

   protected:
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
        QTimer::singleShot(0, this, [this] {
          if (control_ && control_->hasFocus()) bringIntoView(control_);
        });
      }
      return false;
    }

   private:
    QPointer<QWidget> control_;
  };
  new Keeper(control);
}

// Watches the focus move. When the focused control goes, Qt moves the
// focus on by itself (to the next control in Tab order, wherever that is:
// a filler, the rail) or drops it; a turn later, unless the program has
// placed it meanwhile on the page, the nearest control of the page takes it.
class FocusStaysOnPage : public QObject {
 public:
  explicit FocusStaysOnPage(QObject* parent) : QObject(parent) {
    connect(qApp, &QApplication::focusChanged, this, &FocusStaysOnPage::focusMoved);
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusIn) return false;
    lastReason_ = static_cast<QFocusEvent*>(event)->reason();
    // A click lands on what the user sees; any other move is shown.
    const QPointer<QWidget> widget = qobject_cast<QWidget*>(watched);
    if (widget && lastReason_ != Qt::MouseFocusReason) {
      // A part shown or rebuilt this turn is laid out first, so that where
      // the control lies is known as it is shown, not a turn later.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      if (!widget) return false;
      bringIntoView(widget);
      keepInView(widget);
    }
    return false;
  }

 private:
  void focusMoved(QWidget* old, QWidget* now) {
    FocusPlace lost = std::move(last_);
    last_ = now ? focusPlaceOf(now) : FocusPlace{};
    // The program placed it there itself (placeFocus): even on the frame's
    // chrome (a menu giving the keys back to its button), it stays.
    const bool placedByProgram = placingsSeen_ != programPlacings;
    placingsSeen_ = programPlacings;
    if ((placedByProgram && now) || (takingFocusOff && !now)) return;
    if (!old || lost.control != old || !lost.control) return;
    QWidget* window = old->window();
    if (window->windowType() == Qt::Popup || insideFrameChrome(old, window)) return;
    if (now && now->window() != window) return;
    // Qt's own move goes on as Tab would; the program's names a reason of its own.
    const bool movedByQt = !now || lastReason_ == Qt::TabFocusReason || lastReason_ == Qt::BacktabFocusReason;
    QTimer::singleShot(
        0, this, [lost = std::move(lost), movedTo = QPointer<QWidget>(now), movedByQt, placings = programPlacings] {
          const auto keep = [lost, movedTo, movedByQt, placings] {
            return keepOnPage(lost, movedTo, movedByQt, placings);
          };
          // A page that is still being built may have no control yet.
          if (QWidget* window = windowOf(lost); window && !keep()) lookAgainAsPartsShow(window, keep);
        });
  }

  static QWidget* windowOf(const FocusPlace& lost) {
    QWidget* window = nullptr;
    for (const QPointer<QWidget>& around : lost.around) {
      if (around) window = around->window();
    }
    return window;
  }

  // Whether the focus is off the page the control stood in: nowhere, on the
  // chrome, or outside the dialog it stood in.
  static bool offThePage(const FocusPlace& lost, QWidget* window, const QWidget* now) {
    if (!now) return true;
    if (now->window() != window) return false;
    if (insideFrameChrome(now, window)) return true;
    const QList<QWidget*> panels = openDialogPanels();
    for (const QPointer<QWidget>& around : lost.around) {
      if (around && panels.contains(around.data())) return !around->isAncestorOf(now);
    }
    return false;
  }

  // True when the focus needs no place or took one; false while the page
  // has no control for it yet.
  static bool keepOnPage(const FocusPlace& lost, const QPointer<QWidget>& movedTo, bool movedByQt,
                         std::uint64_t placings) {
    // The user moved on from a control that is still there, or the program
    // placed the focus since, or gave it to a control about to show.
    if (usableControl(lost.control) || placings != programPlacings || FocusOnceShown::waiting()) return true;
    QWidget* window = windowOf(lost);
    if (!window || !window->isVisible() || !window->isActiveWindow()) return true;
    QWidget* now = QApplication::focusWidget();
    if (now && now->window() != window) return true;
    // Where Qt's own move left it, or off the page: the program did not place it.
    const bool leftByQt = movedByQt && now == movedTo.data();
    if (!leftByQt && !offThePage(lost, window, now)) return true;
    // A page replaced in its stack: the route stack places the focus on the new page.
    for (const QPointer<QWidget>& around : lost.around) {
      if (!around || !around->isVisible()) continue;
      if (shownPageOf(around)) return true;
      break;
    }
    QWidget* target = controlNearest(lost);
    if (!target) return false;
    if (target != now) placeFocus(target);
    return true;
  }

  FocusPlace last_;
  Qt::FocusReason lastReason_ = Qt::OtherFocusReason;
  std::uint64_t placingsSeen_ = 0;
};

}  // namespace

void installFocusStaysOnPage() {
  static const bool installed = [] {
    new FocusStaysOnPage(qApp);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace veltrix
