#pragma once
// The application window: the one component above the pages. It applies the
// theme for the stored look and hosts the route stack's page. It is made
// before the route stack builds its first page, so pages are built in it.

#include <QFuture>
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
  // Shows once the pixels are cleared (they are long since, by then).
  void setVisible(bool visible) override;

 Q_SIGNALS:
  // Once, when the window and its page have drawn their first frame.
  void firstFrameDrawn();

 protected:
  void paintEvent(QPaintEvent* event) override;
  // An accepted close ends the client.
  void closeEvent(QCloseEvent* event) override;

 private:
  // The usual start size, or the screen's free room where that is smaller.
  void fitStartSize();
  // The window's pixels, made with the window and cleared on the thread
  // pool while the first page is built: the first write to each page of
  // fresh memory costs a fault, about a thousand for a window, which the
  // first paint would otherwise pay on the UI thread.
  void prepareFirstFrame();

  NavigatorHost* navigator_;
  NoticeBar* notice_;
  QFuture<void> clearingPixels_;
  bool painted_ = false;
};

}  // namespace veltrix
