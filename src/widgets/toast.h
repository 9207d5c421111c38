#pragma once
// Toasts: raised cards stacked at the bottom right of a window, that stay
// until they are closed. While one shows, the window's pages give up the
// room the stack takes at the window's bottom: a toast left open never
// covers a page's controls, nor takes a click meant for them.

#include <QFrame>
#include <QList>
#include <QPointer>

namespace veltrix {

class Toast : public QFrame {
  Q_OBJECT

 public:
  // A card around the content, with a 32 px close button at its right.
  explicit Toast(QWidget* content, QWidget* parent = nullptr);
  void close();

 Q_SIGNALS:
  void closed();
};

// Shows the toast over the window of `context`; the newest stands lowest.
Toast* showToast(QWidget* context, QWidget* content);
// The toasts still shown, oldest first.
QList<Toast*> openToasts();

}  // namespace veltrix
