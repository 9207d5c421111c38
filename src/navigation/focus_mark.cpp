/*
 * Records which widget of a page holds the keyboard as a plain variant map, and later finds the
 * matching widget on a rebuilt page and focuses it. focusMarkOf writes a key for the control, a
 * key for the item view around it and the current cell; returnFocusTo looks them up again, and
 * both directions agree because they share fitsKey and the same findChildren order. What cannot be
 * done at once is left to two self-deleting helpers, one waiting for rows, the other for a hidden
 * widget to show. Each is a child of the widget it serves and so dies with it.
 */
#include "navigation/focus_mark.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "widgets/keyboard.h"

namespace veltrix {

namespace {

const QString kClassKey = QStringLiteral("class");
const QString kObjectKey = QStringLiteral("object");
const QString kNameKey = QStringLiteral("name");
const QString kOrdinalKey = QStringLiteral("ordinal");
const QString kControlKey = QStringLiteral("control");
const QString kListKey = QStringLiteral("list");
const QString kRowKey = QStringLiteral("row");
const QString kRowTextKey = QStringLiteral("rowText");
const QString kColumnKey = QStringLiteral("column");

bool fitsKey(const QWidget* widget, const QVariantMap& key) {
  return QString::fromUtf8(widget->metaObject()->className()) == key.value(kClassKey).toString() &&
         widget->objectName() == key.value(kObjectKey).toString() &&
         widget->accessibleName() == key.value(kNameKey).toString();
}

QVariantMap keyOf(const QWidget* page, const QWidget* widget) {
  QVariantMap key{{kClassKey, QString::fromUtf8(widget->metaObject()->className())},
                  {kObjectKey, widget->objectName()},
                  {kNameKey, widget->accessibleName()}};
  // Which of the alike widgets on the page, in the order the page made them.
  int ordinal = 0;
  // Counting stops at the widget itself, so the ordinal is the number of alike widgets before it:
  // the third of three unnamed buttons gets 2.
  for (const QWidget* other : page->findChildren<QWidget*>()) {
    if (other == widget) break;
    if (fitsKey(other, key)) ++ordinal;
  }
  key[kOrdinalKey] = ordinal;
  return key;
}

QWidget* findByKey(QWidget* page, const QVariantMap& key) {
  if (key.isEmpty()) return nullptr;
  int ordinal = key.value(kOrdinalKey).toInt();
  for (QWidget* widget : page->findChildren<QWidget*>()) {
    // The countdown runs only on a match, so ordinal 2 passes over two alike widgets and returns
    // the third. With fewer of them on the page the loop ends and the result is null.
    if (fitsKey(widget, key) && ordinal-- == 0) return widget;
  }
  return nullptr;
}

bool canTakeFocus(const QWidget* widget) {
  return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

// The list or grid the widget is, or lies in (a row's own control).
QAbstractItemView* listOf(const QWidget* page, const QWidget* widget) {
  // The walk starts at the widget itself, so a focused view is its own list, and it stops before
  // the page.
  for (const QWidget* w = widget; w && w != page; w = w->parentWidget()) {
    if (auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(w))) return view;
  }
  return nullptr;
}

QString rowText(const QModelIndex& index) {
  const QModelIndex first = index.siblingAtColumn(0);
  const QString text = first.data(Qt::AccessibleTextRole).toString();
  return text.isEmpty() ? first.data(Qt::DisplayRole).toString() : text;
}

// The row the mark names: the one with its text, else the same number.
QModelIndex markedIndex(const QAbstractItemView* view, const QVariantMap& mark) {
  const QAbstractItemModel* model = view->model();
  if (!model) return {};
  const QModelIndex root = view->rootIndex();
  const int rows = model->rowCount(root);
  // The rebuilt model may have fewer columns: a marked column 4 in a model of three becomes 2. The
  // inner max keeps the upper bound at 0 for a model without columns, since std::clamp needs low
  // <= high.
  const int column = std::clamp(mark.value(kColumnKey).toInt(), 0, std::max(0, model->columnCount(root) - 1));
  const QString text = mark.value(kRowTextKey).toString();
  if (!text.isEmpty()) {
    // Among rows with the same text the first one wins.
    for (int row = 0; row < rows; ++row) {
      const QModelIndex index = model->index(row, column, root);
      if (rowText(index) == text) return index;
    }
  }
  const int row = mark.value(kRowKey).toInt();
  return row < rows ? model->index(row, column, root) : QModelIndex();
}

// Puts the list's cursor on the marked row now, or once its rows have come,
// unless the user has moved it or left the list first.
class RowReturn : public QObject {
 public:
  RowReturn(QAbstractItemView* view, QVariantMap mark) : QObject(view), view_(view), mark_(std::move(mark)) {
    if (tryNow()) return;
    QAbstractItemModel* model = view->model();
    if (!model) return;
    connect(model, &QAbstractItemModel::modelReset, this, [this] { tryNow(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { tryNow(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { tryNow(); });
    // Focusing the list itself reports now equal to view_, so the setFocus that follows in
    // returnFocusTo does not end the wait.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now != view_) deleteLater();
    });
    // currentChanged is emitted inside setCurrentIndex, so placing_ is what tells this object's
    // own move from one by the user.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
      if (!placing_) deleteLater();
    });
  }

 private:
  bool tryNow() {
    const QModelIndex index = markedIndex(view_, mark_);
    if (!index.isValid() || !view_->selectionModel()) return false;
    placing_ = true;
    // A view that allows no selection only gets its cursor moved.
    const auto command = view_->selectionMode() == QAbstractItemView::NoSelection ? QItemSelectionModel::NoUpdate
                                                                                  : QItemSelectionModel::ClearAndSelect;
    view_->selectionModel()->setCurrentIndex(index, command);
    view_->scrollTo(index);
    placing_ = false;
    deleteLater();
    return true;
  }

  QPointer<QAbstractItemView> view_;
  QVariantMap mark_;
  bool placing_ = false;
};

// A marked control still hidden while its page loads (a grid behind its
// loading sign) takes the focus once it shows, unless the user has moved
// the keyboard from where the page first put it.
class FocusOnShow : public QObject {
 public:
  explicit FocusOnShow(QWidget* target) : QObject(target), target_(target) {
    target->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) {
      if (++moves_ > 1) deleteLater();
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == target_ && event->type() == QEvent::Show) {
      // The filter runs before the target has handled its Show event, so focusing waits for the
      // next turn of the event loop and checks again that the target can take it.
      QTimer::singleShot(0, this, [this] {
        if (canTakeFocus(target_)) target_->setFocus(kProgramFocusReason);
        deleteLater();
      });
    }
    return false;
  }

 private:
  QPointer<QWidget> target_;
  int moves_ = 0;
};

}  // namespace

QVariantMap focusMarkOf(const QWidget* page, const QWidget* focus) {
  if (!page || !focus || !page->isAncestorOf(focus)) return {};
  QVariantMap mark{{kControlKey, keyOf(page, focus)}};
  if (QAbstractItemView* view = listOf(page, focus)) {
    mark[kListKey] = keyOf(page, view);
    const QModelIndex current = view->currentIndex();
    // Without a current cell the row keys stay out of the mark, and returnFocusTo then leaves the
    // cursor alone.
    if (current.isValid()) {
      mark[kRowKey] = current.row();
      mark[kColumnKey] = current.column();
      mark[kRowTextKey] = rowText(current);
    }
  }
  return mark;
}

bool returnFocusTo(QWidget* page, const QVariantMap& mark) {
  if (!page || mark.isEmpty()) return false;
  QWidget* control = findByKey(page, mark.value(kControlKey).toMap());
  auto* list = qobject_cast<QAbstractItemView*>(findByKey(page, mark.value(kListKey).toMap()));
  // A control found inside a row is focused directly; the row is placed only when the list itself
  // had the focus or the control is gone.
  if (list && mark.contains(kRowKey) && (!control || control == list)) new RowReturn(list, mark);
  QWidget* target = canTakeFocus(control) ? control : (canTakeFocus(list) ? list : nullptr);
  if (!target) {
    // A hidden target still returns false, so the caller may focus something else meanwhile; that
    // is the one focus change FocusOnShow puts up with.
    if (QWidget* waiting = control ? control : list; waiting && waiting->isEnabled() && !waiting->isVisible()) {
      new FocusOnShow(waiting);
    }
    return false;
  }
  target->setFocus(kProgramFocusReason);
  return true;
}

}  // namespace veltrix
