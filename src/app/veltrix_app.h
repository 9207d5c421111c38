#pragma once
// The application window: the one component above the pages. It applies the
// theme for the stored look and hosts the route stack's page. It is made
// before the route stack builds its first page, so pages are built in it.

#include <QMainWindow>

namespace veltrix {

class LocalState;
class NavigationService;
class NavigatorHost;
class NoticeBar;

// Gives the application the stored look: theme, slots, palette and style
// sheet. Runs before the first page is built, and on every look switch.
void applyStoredLook(LocalState& state);

class VeltrixApp : public QMainWindow {
  Q_OBJECT

 public:
  explicit VeltrixApp(QWidget* parent = nullptr);
  ~VeltrixApp() override;
  // Shows the pages of the route stack (built in this window from now on)
  // and tells the user of the moves it refuses.
  void attach(NavigationService& navigation);

  NavigatorHost* navigator() const { return navigator_; }
  // The short message at the bottom of the window.
  NoticeBar* noticeBar() const { return notice_; }

 Q_SIGNALS:
  // Once, when the window and its page have drawn their first frame.
  void firstFrameDrawn();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  NavigatorHost* navigator_;
  NoticeBar* notice_;
  bool painted_ = false;
};

}  // namespace veltrix
