#include "navigation/upload_status_indicator.h"

#include <QHBoxLayout>

#include "controllers/attachment_service.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "navigation/upload_popover.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"
#include "widgets/animations.h"
#include "widgets/small_controls.h"

namespace veltrix {

namespace {
constexpr int kBox = 40;
constexpr int kRing = 22;
constexpr int kFadeMs = 500;

QString attachments(int count) {
  return QString::number(count) + (count == 1 ? QStringLiteral(" attachment") : QStringLiteral(" attachments"));
}
}  // namespace

QString uploadStatusText(int queued, int retrying) {
  QStringList parts;
  if (queued > 0) parts << QStringLiteral("Uploading ") + attachments(queued);
  if (retrying > 0) parts << attachments(retrying) + QStringLiteral(" waiting to retry");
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
  ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(ring_, 0, Qt::AlignCenter);
  connect(this, &QToolButton::clicked, this, [this] {
    openPopover();
    Q_EMIT popoverRequested();
  });
  if (auto* store = locator().find<AttachmentService>()) {
    store->uploadsPending.watch(this, [this](const bool&) { refresh(); });
    store->uploadQueuedCount.watch(this, [this](const int&) { refresh(); });
    store->uploadRetryCount.watch(this, [this](const int&) { refresh(); });
  }
  refresh();
}

UploadPopover* UploadStatusIndicator::openPopover() {
  auto* store = locator().find<AttachmentService>();
  if (!store) return nullptr;
  if (auto* outbox = locator().find<OutgoingDispatcher>()) outbox->startPass();
  if (popover_) popover_->close();
  popover_ = new UploadPopover(*store, this);
  connect(popover_, &UploadPopover::retryRequested, this, [] {
    auto retry = []() -> QCoro::Task<> {
      if (auto* db = locator().find<db::AppDb>()) {
        auto resetting = db->resetPendingUploadRetryDelay().run();
        co_await std::move(resetting);
      }
      if (auto* outbox = locator().find<OutgoingDispatcher>()) outbox->startPass();
    };
    spawn(retry());
  });
  // Below the button, its right edge on the button's.
  const QPoint below = mapToGlobal(QPoint(width() - UploadPopover::kWidth, height() + 4));
  popover_->move(below);
  popover_->show();
  return popover_;
}

void UploadStatusIndicator::refresh() {
  const auto* store = locator().find<AttachmentService>();
  const bool pending = store && store->uploadsPending.get();
  const QString text = store ? uploadStatusText(store->uploadQueuedCount.get(), store->uploadRetryCount.get())
                             : uploadStatusText(0, 0);
  setAccessibleName(text);
  setToolTip(text);
  setEnabled(pending);
  // Fades in while uploads wait and out once none does.
  fadeVisible(this, pending, kFadeMs);
}

}  // namespace veltrix
