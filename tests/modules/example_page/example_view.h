#pragma once
// The example page, the shape every page view follows:
// - the constructor takes the controller the route made, keeps it weakly
//   (the route's dispose must be able to delete it), calls a few short
//   buildX() steps and then bindController();
// - buildX() steps make widgets only, named with setObjectName for the
//   theme's style sheet and with setAccessibleName for screen readers;
// - bindController() is the one place that connects widgets to the
//   controller's observables and actions.
// The page sits in the desktop frame: a header, a filter field (the first
// input, focused when the page opens), a list as an item view, and an
// error line.

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QListView;
class QStringListModel;

namespace veltrix {

class ExampleController;

class ExampleView : public QWidget {
  Q_OBJECT

 public:
  explicit ExampleView(std::shared_ptr<ExampleController> controller, QWidget* parent = nullptr);

  QLineEdit* filterField() const { return filter_; }
  QListView* list() const { return list_; }
  QLabel* errorLabel() const { return error_; }

 private:
  QWidget* buildHeader();
  QWidget* buildBody();
  void bindController();

  std::weak_ptr<ExampleController> controller_;
  QLineEdit* filter_ = nullptr;
  QListView* list_ = nullptr;
  QStringListModel* model_ = nullptr;
  QLabel* error_ = nullptr;
};

}  // namespace veltrix
