#pragma once
// A popover inside the window: a panel anchored below (or above) a
// rectangle of the host, over a transparent layer that closes it on a click
// outside the panel; Escape closes it too. It fades in over 100 ms and
// deletes itself when closed.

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
  void close();
  static constexpr int kShadowBlurLight = 12;
  static constexpr int kShadowBlurDark = 20;
  static constexpr int kFadeInMs = 100;

 Q_SIGNALS:
  void closed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A list that would scroll for want of a few pixels gets them, as far as the page allows.
  void growToShowEveryEntry(QWidget* content);
  QFrame* panel_;
  QPointer<QWidget> previousFocus_;
  bool closing_ = false;
};

}  // namespace veltrix
