#include "support/model_check.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

namespace veltrix::test {

namespace {

constexpr const char* kCheckedProperty = "veltrixModelChecked";
// The watch's name: it has no meta-object of its own, so a search by its
// type would take any child object for it.
constexpr auto kWatchName = "veltrixModelWatch";

// Checks the model a view shows, unless it is the item widgets' own (a
// list, table or tree widget's): Qt's, and reset as its widget is destroyed,
// when the check's questions would reach the half-destroyed widget.
void checkViewModel(QAbstractItemView* view) {
  const bool itemWidget =
      qobject_cast<QListWidget*>(view) || qobject_cast<QTableWidget*>(view) || qobject_cast<QTreeWidget*>(view);
  if (!itemWidget) checkModel(view->model());
}

// Checks the model of each item view shown below the root, for as long as the root lives.
class ModelWatch : public QObject {
 public:
  explicit ModelWatch(QWidget* root) : QObject(root), root_(root) {
    setObjectName(QString::fromLatin1(kWatchName));
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* view = qobject_cast<QAbstractItemView*>(watched);
    if (view && root_->isAncestorOf(view)) checkViewModel(view);
    return false;
  }

 private:
  QWidget* root_;
};

}  // namespace

void checkModel(QAbstractItemModel* model) {
  if (!model || model->property(kCheckedProperty).toBool()) return;
  model->setProperty(kCheckedProperty, true);
  new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal, model);
  // A sorting or filtering view's own model lies behind its proxy.
  if (auto* proxy = qobject_cast<QAbstractProxyModel*>(model)) checkModel(proxy->sourceModel());
}

void checkModelsBelow(QWidget* root) {
  for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) checkViewModel(view);
  if (!root->findChild<QObject*>(QString::fromLatin1(kWatchName), Qt::FindDirectChildrenOnly)) new ModelWatch(root);
}

}  // namespace veltrix::test
