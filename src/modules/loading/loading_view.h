#pragma once
// The loading page: a progress indicator and "Loading...".

#include <QWidget>

namespace veltrix {

class LoadingView : public QWidget {
  Q_OBJECT

 public:
  explicit LoadingView(QWidget* parent = nullptr);
};

}  // namespace veltrix
