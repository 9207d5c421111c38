/*
 * Shows one message at a time over the bottom of its window and hides it after five seconds.
 * showNotice sets the text before place measures it, and the event filter places a visible notice
 * again when the window is resized.
 */
#include "widgets/notice_bar.h"

#include <QAccessible>
#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace veltrix {

namespace {
constexpr int kShownMs = 5000;
constexpr int kBottomGap = 24;
}  // namespace

NoticeBar::NoticeBar(QWidget* window) : QLabel(window), hideTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("noticeBar"));
  setAlignment(Qt::AlignCenter);
  setWordWrap(true);
  hide();
  hideTimer_->setSingleShot(true);
  hideTimer_->setInterval(kShownMs);
  connect(hideTimer_, &QTimer::timeout, this, &QWidget::hide);
  window->installEventFilter(this);
}

void NoticeBar::showNotice(const QString& text) {
  setText(text);
  setAccessibleName(text);
  place();
  show();
  raise();
  // Starting a running timer begins it anew: a notice 3 s after another stays until 8 s.
  hideTimer_->start();
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

bool NoticeBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize && isVisible()) place();
  return QLabel::eventFilter(watched, event);
}

void NoticeBar::place() {
  const QWidget* window = parentWidget();
  // The width is fixed before the height is measured, since wrapping depends on it. A window 1000
  // wide gives 480 at x 260, one 400 wide gives 352 at x 24.
  const int width = std::min(480, window->width() - 2 * kBottomGap);
  setFixedWidth(width);
  adjustSize();
  move((window->width() - width) / 2, window->height() - height() - kBottomGap);
}

}  // namespace veltrix
