#pragma once
// The application window: the one component above the pages. It applies the
// theme for the stored look and hosts the route stack's page.

#include <QMainWindow>

namespace veltrix {

class NavigatorHost;

class VeltrixApp : public QMainWindow {
  Q_OBJECT

 public:
  explicit VeltrixApp(QWidget* parent = nullptr);
  ~VeltrixApp() override;

  NavigatorHost* navigator() const { return navigator_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyTheme();

  NavigatorHost* navigator_;
  bool painted_ = false;
};

}  // namespace veltrix
