/*
 * Keeps the upload button in step with the attachment store and opens the popover from it. Store
 * changes run refresh(), which sets the text, the enabled state and the fade. A press runs
 * openPopover(), which starts an outbox pass, replaces an open popover and connects the new one's
 * retry to the database and the dispatcher. Services are looked up at each use, and a missing one
 * skips its step.
 */
#include "navigation/upload_status_indicator.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>

#include "controllers/attachment_service.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "navigation/upload_popover.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"
#include "widgets/animations.h"
#include "widgets/popover.h"
#include "widgets/small_controls.h"

namespace veltrix {

namespace {
constexpr int kBox = 40;
constexpr int kRing = 22;
constexpr int kFadeMs = 500;
constexpr int kGapBelow = 4;

QString attachments(int count) {
  return QString::number(count) + (count == 1 ? QStringLiteral(" attachment") : QStringLiteral(" attachments"));
}
}  // namespace

// Counts of zero add no part: uploadStatusText(0, 1, 0, 2) gives "1 attachment waiting to retry, 2
// attachments not sent".
QString uploadStatusText(int queued, int retrying, int held, int notSent) {
  QStringList parts;
  if (queued > 0) parts << QStringLiteral("Uploading ") + attachments(queued);
  if (retrying > 0) parts << attachments(retrying) + QStringLiteral(" waiting to retry");
  if (held > 0) parts << attachments(held) + QStringLiteral(" waiting for an unsent note or lot");
  if (notSent > 0) parts << attachments(notSent) + QStringLiteral(" not sent");
  return parts.isEmpty() ? QStringLiteral("All attachments uploaded") : parts.join(QStringLiteral(", "));
}

UploadStatusIndicator::UploadStatusIndicator(QWidget* parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("uploadStatus"));
  setAutoRaise(true);
  setFixedSize(kBox, kBox);
  // Faded out it still holds its place, so the search field beside it does
  // not move whenever uploads start or end.
  QSizePolicy policy = sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  setSizePolicy(policy);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  ring_ = new PulsingRing(kRing, this);
  // The ring lies over the button and would otherwise take the presses meant for it.
  ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(ring_, 0, Qt::AlignCenter);
  connect(this, &QToolButton::clicked, this, [this] {
    openPopover();
    Q_EMIT popoverRequested();
  });
  // Tests of one page frame it without the attachment service on purpose:
  // the indicator then stays hidden.
  if (auto* store = locator().find<AttachmentService>()) {
    store->uploadsPending.watch(this, [this](const bool&) { refresh(); });
    store->uploadQueuedCount.watch(this, [this](const int&) { refresh(); });
    store->uploadRetryCount.watch(this, [this](const int&) { refresh(); });
    store->uploadHeldCount.watch(this, [this](const int&) { refresh(); });
    store->uploadNotSentCount.watch(this, [this](const int&) { refresh(); });
  }
  // Outside the check above, so that the button is also hidden when there is no store.
  refresh();
}

// Returns null, with nothing opened, when there is no attachment service.
UploadPopover* UploadStatusIndicator::openPopover() {
  auto* store = locator().find<AttachmentService>();
  if (!store) return nullptr;
  if (auto* outbox = locator().find<OutgoingDispatcher>()) outbox->startPass();
  if (popover_) popover_->close();
  // Built before its popover, as the size below comes from the body's size hint.
  auto* body = new UploadPopover(*store);
  connect(body, &UploadPopover::retryRequested, this, [] {
    // The lambda captures nothing on purpose: it is destroyed when this handler returns, while its
    // coroutine may still be suspended, and captures would then dangle.
    auto retry = []() -> QCoro::Task<> {
      if (auto* db = locator().find<db::AppDb>()) {
        // Awaited to the end, so that the pass below starts only after the retry delays are reset.
        auto resetting = db->resetPendingUploadRetryDelay().run();
        co_await std::move(resetting);
      }
      if (auto* outbox = locator().find<OutgoingDispatcher>()) outbox->startPass();
    };
    spawn(retry());
  });
  // Below the button, its right edge on the button's; the panel's border
  // lies around the body.
  const QSize size(UploadPopover::kWidth + 2, body->sizeHint().height() + 2);
  // With a 40 px button and a 402 px panel the anchor starts at 40 - 402 = -362, so the right
  // edges meet. Its height of 40 + 4 leaves the gap under the button.
  const QRect anchor(mapTo(window(), QPoint(width() - size.width(), 0)), QSize(size.width(), height() + kGapBelow));
  popover_ = new Popover(window(), body, anchor, size);
  popover_->setObjectName(QStringLiteral("uploadPopoverLayer"));
  popover_->setOpener(this);
  popover_->followContentHeight();
  auto* shadow = new QGraphicsDropShadowEffect(popover_->panel());
  shadow->setColor(QColor(0, 0, 0, 100));
  shadow->setOffset(-2, 8);
  shadow->setBlurRadius(10);
  popover_->panel()->setGraphicsEffect(shadow);
  return body;
}

void UploadStatusIndicator::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // click() emits clicked just as the mouse does, and does nothing while the button is disabled.
    click();
    return;
  }
  QToolButton::keyPressEvent(event);
}

void UploadStatusIndicator::refresh() {
  const auto* store = locator().find<AttachmentService>();
  // A refused photo keeps it shown: it is not uploaded.
  const bool shown = store && (store->uploadsPending.get() || store->uploadNotSentCount.get() > 0);
  const QString text = store ? uploadStatusText(store->uploadQueuedCount.get(), store->uploadRetryCount.get(),
                                                store->uploadHeldCount.get(), store->uploadNotSentCount.get())
                             : uploadStatusText(0, 0);
  setAccessibleName(text);
  setToolTip(text);
  // Takes effect at once, so the button cannot be pressed during the half second in which it fades
  // out.
  setEnabled(shown);
  // Fades in while uploads wait or were refused, and out once none does.
  fadeVisible(this, shown, kFadeMs);
}

}  // namespace veltrix
