/*
 * Lays a layer over the host with the content in a panel on it, and keeps Tab inside that panel.
 * The constructor notes who has the focus before it moves the focus to the content. A click
 * outside, Escape and the content's own close all end in close(), so closeEvent alone gives the
 * focus back, emits closed() and schedules the deletion. The event filter keeps the layer as large
 * as the host.
 */
#include "widgets/popover.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QListView>
#include <QVBoxLayout>

#include "widgets/animations.h"
#include "widgets/colors.h"
#include "widgets/keyboard.h"
#include "widgets/theme.h"

namespace veltrix {

Popover::Popover(QWidget* host, QWidget* content, QRect anchor, QSize size, Placement placement)
    : QWidget(host), content_(content), previousFocus_(QApplication::focusWidget()), placement_(placement) {
  setObjectName(QStringLiteral("popoverLayer"));
  setGeometry(host->rect());
  const ThemeData& theme = GlobalTheme::theme();
  panel_ = new QFrame(this);
  panel_->setObjectName(QStringLiteral("popoverPanel"));
  auto* shadow = new QGraphicsDropShadowEffect(panel_);
  shadow->setColor(GlobalTheme::popUpShadowColor.isValid() ? GlobalTheme::popUpShadowColor : theme.shadowColor);
  shadow->setBlurRadius(GlobalTheme::lightSlotsSelected() ? kShadowBlurLight : kShadowBlurDark);
  shadow->setOffset(0, 2);
  panel_->setGraphicsEffect(shadow);
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(1, 1, 1, 1);
  content->setParent(panel_);
  layout->addWidget(content);
  QRect place(QPoint(anchor.left(), anchor.bottom() + 1), size);
  if (placement == Placement::above) place.moveBottom(anchor.top() - 1);
  if (place.right() > rect().right()) place.moveRight(rect().right());
  // With no room below, the panel goes above the anchor. In a host 600 high, a panel 200 high
  // under an anchor from 500 to 529 would reach 729, so its bottom moves to 499 and its top to
  // 300. The left and top tests come last, so a panel too large for the host still shows its top
  // left corner.
  if (place.bottom() > rect().bottom()) place.moveBottom(std::max(size.height(), anchor.top() - 1));
  if (place.left() < 0) place.moveLeft(0);
  if (place.top() < 0) place.moveTop(0);
  panel_->setGeometry(place);
  growToShowEveryEntry(content);
  host->installEventFilter(this);
  content->installEventFilter(this);
  fadeTo(this, 1.0, kFadeInMs);
  raise();
  // Content that takes no keys itself hands them to its first control.
  QWidget* first = content->focusPolicy() == Qt::NoFocus && !content->focusProxy() ? firstFocusable(content) : nullptr;
  (first ? first : content)->setFocus();
}

// Qt passes a control's Tab up through its parents, so this catches it for the whole panel. The
// focus chain is a ring: the walk skips widgets outside the panel and ends where it began if no
// other control takes the focus. True even then, so that Tab counts as handled.
bool Popover::focusNextPrevChild(bool next) {
  QWidget* from = QApplication::focusWidget();
  if (!from || !panel_->isAncestorOf(from)) from = panel_;
  for (QWidget* widget = next ? from->nextInFocusChain() : from->previousInFocusChain(); widget && widget != from;
       widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
    if (panel_->isAncestorOf(widget) && firstFocusable(widget) == widget) {
      widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  return true;
}

void Popover::growToShowEveryEntry(QWidget* content) {
  auto* list = qobject_cast<QListView*>(content);
  if (!list || !list->model()) return;
  // The sheet's row padding and frame count only once the list is polished.
  panel_->ensurePolished();
  panel_->layout()->activate();
  // Both frame edges plus the rows: a frame of 1 and five rows of 30 need 152, so a list 140 high
  // makes the panel 12 higher.
  int need = 2 * list->frameWidth();
  for (int row = 0; row < list->model()->rowCount(); ++row) need += list->sizeHintForRow(row);
  const int missing = need - list->height();
  if (missing <= 0) return;
  QRect place = panel_->geometry();
  place.setHeight(std::min(place.height() + missing, height()));
  if (place.bottom() > rect().bottom()) place.moveBottom(rect().bottom());
  panel_->setGeometry(place);
}

void Popover::setOpener(QWidget* opener) { previousFocus_ = opener; }

void Popover::followContentHeight() {
  followsContent_ = true;
  panel_->installEventFilter(this);
  fitPanelToContent();
}

void Popover::fitPanelToContent() {
  QRect place = panel_->geometry();
  const int height = std::min(panel_->sizeHint().height(), this->height());
  if (height == place.height()) return;
  if (placement_ == Placement::above) {
    // The bottom edge, next to the anchor, stays and the top moves: bottom 499 and height 200 give
    // top 300.
    place.setTop(place.bottom() - height + 1);
  } else {
    place.setHeight(height);
  }
  panel_->setGeometry(place);
}

void Popover::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A second close() before the deferred deletion must not emit closed() again.
  if (closing_) return;
  closing_ = true;
  // The keyboard goes back where it was, unless the user has taken it elsewhere.
  QWidget* focus = QApplication::focusWidget();
  if (previousFocus_ && (!focus || isAncestorOf(focus))) previousFocus_->setFocus(kProgramFocusReason);
  Q_EMIT closed();
  deleteLater();
}

void Popover::mousePressEvent(QMouseEvent* event) {
  // A press that the content ignores reaches this layer too, so its position is checked.
  if (!panel_->geometry().contains(event->position().toPoint())) close();
}

void Popover::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool Popover::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  if (watched == content_ && event->type() == QEvent::Close) close();
  if (watched == panel_ && followsContent_ && event->type() == QEvent::LayoutRequest) {
    // After the panel's own layout has taken the request.
    QMetaObject::invokeMethod(this, &Popover::fitPanelToContent, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace veltrix
