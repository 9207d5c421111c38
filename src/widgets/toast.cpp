#include "widgets/toast.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QToolButton>

#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kMargin = 16;
constexpr int kGap = 8;
constexpr int kWidth = 360;
constexpr int kCloseSize = 32;
// The dark look's fixed card colour.

QList<QPointer<Toast>>& toasts() {
  static QList<QPointer<Toast>> list;
  return list;
}

// Stacks the window's toasts from its bottom right corner upwards, in room
// the window's layout leaves free below its pages.
void layoutToasts(QWidget* window) {
  int bottom = window->height() - kMargin;
  int stack = 0;
  for (qsizetype i = toasts().size() - 1; i >= 0; --i) {
    Toast* toast = toasts()[i];
    if (!toast || toast->parentWidget() != window) continue;
    toast->adjustSize();
    bottom -= toast->height();
    toast->move(window->width() - kMargin - toast->width(), bottom);
    toast->raise();
    bottom -= kGap;
    stack += toast->height() + (stack == 0 ? 2 * kMargin : kGap);
  }
  QMargins room = window->contentsMargins();
  if (room.bottom() == stack) return;
  room.setBottom(stack);
  window->setContentsMargins(room);
}

// Keeps the toasts in their corner when the window is resized.
class ToastPlacer : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) layoutToasts(static_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

Toast::Toast(QWidget* content, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("toast"));
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(16);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 110));
  setGraphicsEffect(shadow);
  setFixedWidth(kWidth);
  // A part of the window, not of the page above it, as the rail is: Tab
  // reaches it after the page's controls, never among them.
  setProperty(kFrameChromeProperty, true);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 4, 8);
  row->setSpacing(8);
  content->setParent(this);
  row->addWidget(content, 1);
  auto* closeButton = new QToolButton(this);
  closeButton->setObjectName(QStringLiteral("toastClose"));
  // Drawn as the card's text is, in either look.
  setGlyphIcon(closeButton, glyphs::close, lookColors::bodyText, 16);
  closeButton->setFixedSize(kCloseSize, kCloseSize);
  closeButton->setAutoRaise(true);
  closeButton->setToolTip(tr("Close"));
  closeButton->setAccessibleName(tr("Close"));
  row->addWidget(closeButton, 0, Qt::AlignTop);
  connect(closeButton, &QToolButton::clicked, this, &Toast::close);
}

void Toast::close() {
  QWidget* window = parentWidget();
  toasts().removeAll(QPointer<Toast>(this));
  // Closed from the keyboard, it hands the keys back to what Shift+Tab
  // would reach: the control before it, on the page, not the frame's first.
  if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
    QWidget* before = focus->previousInFocusChain();
    while (before && before != focus &&
           (isAncestorOf(before) || !before->isVisible() || !before->isEnabled() ||
            !(before->focusPolicy() & Qt::TabFocus))) {
      before = before->previousInFocusChain();
    }
    if (before && before != focus) before->setFocus(Qt::BacktabFocusReason);
  }
  hide();
  Q_EMIT closed();
  deleteLater();
  if (window) layoutToasts(window);
}

Toast* showToast(QWidget* context, QWidget* content) {
  QWidget* window = context->window();
  auto* toast = new Toast(content, window);
  if (!window->property("veltrixToastPlacer").toBool()) {
    window->installEventFilter(new ToastPlacer(window));
    window->setProperty("veltrixToastPlacer", true);
  }
  toasts().removeAll(QPointer<Toast>());
  toasts().append(toast);
  toast->show();
  layoutToasts(window);
  return toast;
}

QList<Toast*> openToasts() {
  QList<Toast*> open;
  for (const auto& toast : toasts()) {
    if (toast) open.append(toast);
  }
  return open;
}

}  // namespace veltrix
