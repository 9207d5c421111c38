#pragma once
// The loading page: a progress indicator and "Loading...", while its
// controller runs the first sync.

#include <QWidget>

#include <memory>

namespace veltrix {

class LoadingController;

class LoadingView : public QWidget {
  Q_OBJECT

 public:
  explicit LoadingView(std::shared_ptr<LoadingController> controller, QWidget* parent = nullptr);

 private:
  void buildContent();
};

}  // namespace veltrix
