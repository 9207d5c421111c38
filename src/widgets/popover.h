#pragma once
// A popover inside the window: a panel anchored below (or above) a
// rectangle of the host, over a transparent layer that closes it on a click
// outside the panel; Escape closes it too, and so does the content closing
// itself. Lying in the window, it is in the window's accessibility tree,
// which a popup window of its own is not. It fades in over 100 ms, gives
// the keyboard to its content, gives it back to where it was when it
// closes, and deletes itself. Tab and Shift+Tab go round the panel's
// controls and never leave it open behind the keyboard.

#include <QFrame>
#include <QPointer>

#include <functional>

namespace veltrix {

class Popover : public QWidget {
  Q_OBJECT
 public:
  enum class Placement { below, above };
  // Shows `content` in a panel of the given size below or above `anchor`
  // (host coordinates), kept inside the host.
  Popover(QWidget* host, QWidget* content, QRect anchor, QSize size, Placement placement = Placement::below);
  QWidget* panel() const { return panel_; }
  // The panel keeps the height its content asks for, as that changes.
  void followContentHeight();
  // The control that opened the popover takes the keyboard back when it
  // closes, also when a click opened it and left the keyboard elsewhere.
  void setOpener(QWidget* opener);
  static constexpr int kShadowBlurLight = 12;
  static constexpr int kShadowBlurDark = 20;
  static constexpr int kFadeInMs = 100;

 Q_SIGNALS:
  void closed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void fitPanelToContent();
  // A list that would scroll for want of a few pixels gets them, as far as the page allows.
  void growToShowEveryEntry(QWidget* content);
  QFrame* panel_;
  QPointer<QWidget> content_;
  QPointer<QWidget> previousFocus_;
  Placement placement_;
  bool followsContent_ = false;
  bool closing_ = false;
};

}  // namespace veltrix
