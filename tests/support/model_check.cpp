#include "support/model_check.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace veltrix::test {

namespace {

constexpr const char* kCheckedProperty = "veltrixModelChecked";

// Checks the model of each item view shown below the root, for as long as the root lives.
class ModelWatch : public QObject {
 public:
  explicit ModelWatch(QWidget* root) : QObject(root), root_(root) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* view = qobject_cast<QAbstractItemView*>(watched);
    if (view && root_->isAncestorOf(view)) checkModel(view->model());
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
  for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) checkModel(view->model());
  if (!root->findChild<ModelWatch*>(QString(), Qt::FindDirectChildrenOnly)) new ModelWatch(root);
}

}  // namespace veltrix::test
