/*
 * Shows the attachment store's upload counts as an icon, a title, a count line, a bar and a retry
 * line. The constructor builds the widgets once and watches five store values; a change in one of
 * them runs refresh(), which reads the store again rather than trusting the value passed in. Taps
 * and keys only emit retryRequested, so the retry itself is up to whoever connects to it. The
 * static text functions work from plain numbers and need no widget.
 */
#include "navigation/upload_popover.h"

#include <cmath>

#include "controllers/attachment_service.h"
#include "controllers/note_glyph_codes.h"
#include "navigation/upload_status_indicator.h"
#include "widgets/animations.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/not_sent_bar.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltrix {

namespace {
constexpr int kRetryLineMs = 400;
}  // namespace

// The first match wins: titleFor(0, true, 2) is "Waiting..." although two were refused, and only
// titleFor(0, false, 2) says "Not sent".
QString UploadPopover::titleFor(int queued, bool pending, int notSent) {
  if (queued > 0) return QStringLiteral("Uploading...");
  if (pending) return QStringLiteral("Waiting...");
  return notSent > 0 ? QStringLiteral("Not sent") : QStringLiteral("Complete");
}

// While something is queued, the line tells only that. Otherwise the zeros passed on leave out
// queued and retrying uploads, the latter having a line of their own: countLineFor(0, true, 1, 2)
// gives "1 attachment waiting for an unsent note or lot, 2 attachments not sent".
QString UploadPopover::countLineFor(int queued, bool pending, int held, int notSent) {
  if (queued == 0) {
    // What is not uploaded is never said to be.
    if (notSent > 0 || held > 0) return uploadStatusText(0, 0, held, notSent);
    return pending ? QStringLiteral("Attachments are pending") : QStringLiteral("All attachments uploaded");
  }
  return QStringLiteral("Transferring ") + QString::number(queued) +
         (queued == 1 ? QStringLiteral(" attachment") : QStringLiteral(" attachments"));
}

UploadPopover::UploadPopover(AttachmentService& store, QWidget* parent)
    : QFrame(parent), store_(store), retryable_(store.uploadRetryCount.get() > 0) {
  setObjectName(QStringLiteral("uploadPopover"));
  setAccessibleName(QStringLiteral("Uploads"));
  setFixedWidth(kWidth);
  setFocusPolicy(Qt::StrongFocus);
  // Only a popover that can retry lights up under the pointer.
  setProperty("retryable", retryable_);
  // retryable_ was read once at construction and refresh() leaves it alone, so the cursor is set
  // just here.
  if (retryable_) setCursor(Qt::PointingHandCursor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  auto* row = new QHBoxLayout;
  icon_ = new QLabel(this);
  icon_->setFixedSize(48, 48);
  icon_->setAlignment(Qt::AlignCenter);
  row->addWidget(icon_);
  row->addSpacing(12);
  auto* texts = new QVBoxLayout;
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("uploadTitle"));
  count_ = new QLabel(this);
  // refresh() sets the queued number in bold and colour through markup.
  count_->setTextFormat(Qt::RichText);
  count_->setObjectName(QStringLiteral("uploadCountLine"));
  texts->addWidget(title_);
  texts->addSpacing(4);
  texts->addWidget(count_);
  row->addLayout(texts, 1);
  column->addLayout(row);
  column->addSpacing(12);
  bar_ = new QProgressBar(this);
  bar_->setTextVisible(false);
  bar_->setFixedHeight(4);
  bar_->setAccessibleName(QStringLiteral("Upload progress"));
  bar_->setObjectName(QStringLiteral("uploadBar"));
  column->addWidget(bar_);
  retry_ = new QPushButton(this);
  retry_->setObjectName(QStringLiteral("uploadRetryLine"));
  retry_->setFlat(true);
  // Return and Enter press it as Space does.
  retry_->setAutoDefault(true);
  retry_->setCursor(Qt::PointingHandCursor);
  connect(retry_, &QPushButton::clicked, this, &UploadPopover::retryRequested);
  column->addWidget(retry_);
  // The store keeps a pointer to this popover, which the destructor has to take back.
  store_.setUploadPopoverContext(this);
  store_.uploadsPending.watch(this, [this](const bool&) { refresh(); });
  store_.uploadQueuedCount.watch(this, [this](const int&) { refresh(); });
  store_.uploadRetryCount.watch(this, [this](const int&) { refresh(); });
  store_.uploadHeldCount.watch(this, [this](const int&) { refresh(); });
  store_.uploadNotSentCount.watch(this, [this](const int&) { refresh(); });
  // Fills the widgets for the first time; it touches all of them, so it must come after the last
  // one is made.
  refresh();
}

UploadPopover::~UploadPopover() {
  // A newer popover may have registered before this one is destroyed; clearing without the check
  // would drop that one's registration.
  if (store_.uploadPopoverContext() == this) store_.setUploadPopoverContext(nullptr);
}

QString UploadPopover::title() const {
  return titleFor(store_.uploadQueuedCount.get(), store_.uploadsPending.get(), store_.uploadNotSentCount.get());
}
QString UploadPopover::countLine() const {
  return countLineFor(store_.uploadQueuedCount.get(), store_.uploadsPending.get(), store_.uploadHeldCount.get(),
                      store_.uploadNotSentCount.get());
}
// An empty line is the sign by which refresh() folds the button away.
QString UploadPopover::retryLine() const {
  const int retrying = store_.uploadRetryCount.get();
  if (retrying == 0) return {};
  return QStringLiteral("Waiting to retry %1 attachments. Tap to retry now.").arg(retrying);
}

bool UploadPopover::isBarMoving() const { return store_.uploadsPending.get() || store_.uploadQueuedCount.get() != 0; }

void UploadPopover::refresh() {
  const ThemeData& theme = GlobalTheme::theme();
  const int queued = store_.uploadQueuedCount.get();
  const bool pending = store_.uploadsPending.get();
  // The icon is chosen in the same order as the words of titleFor(); change both together.
  if (queued > 0) {
    icon_->setPixmap(glyphPixmap(glyphs::upload, theme.primaryColor, 48));
  } else if (pending) {
    icon_->setPixmap(glyphPixmap(glyphs::clock, QColor(0xFF, 0x98, 0x00), 48));
  } else if (store_.uploadNotSentCount.get() > 0) {
    icon_->setPixmap(glyphPixmap(glyphs::warning, kNotSentMarkColor, 48));
  } else {
    icon_->setPixmap(glyphPixmap(glyphs::circleCheck, GlobalTheme::brandColor, 40));
  }
  title_->setText(title());
  if (queued == 0) {
    count_->setText(countLine());
  } else {
    // The same sentence as countLineFor() builds, with markup around the number; new wording has
    // to go into both.
    count_->setText(QStringLiteral("Transferring <b style=\"color:%1\">%2</b>%3")
                        .arg(cssColor(theme.primaryColor))
                        .arg(queued)
                        .arg(queued == 1 ? QStringLiteral(" attachment") : QStringLiteral(" attachments")));
  }
  // Screen readers get the plain line, without the markup.
  count_->setAccessibleName(countLine());
  if (isBarMoving()) {
    // A range of 0 to 0 is Qt's busy bar, which moves without showing a share done; 1 of 1 below
    // is a full, still bar.
    bar_->setRange(0, 0);
  } else {
    bar_->setRange(0, 1);
    bar_->setValue(1);
  }
  // The retry line opens and collapses rather than jumping.
  const bool retrying = !retryLine().isEmpty();
  if (retrying) {
    // Set before the height is measured below, as the size hint depends on the text. When retrying
    // ends the old words stay, so the line does not go blank while it folds.
    retry_->setText(retryLine());
    retry_->setAccessibleName(retryLine());
  } else if (retry_->hasFocus()) {
    // The keyboard stays in the popover while the line folds away.
    setFocus(Qt::OtherFocusReason);
  }
  // isHidden() tells of the button's own state, so its height counts even while the popover around
  // it is not on screen yet.
  const int from = retry_->isHidden() ? 0 : retry_->height();
  const int to = retrying ? retry_->sizeHint().height() : 0;
  if (retrying) retry_->show();
  // A running animation was started for an earlier target, so it is followed up even when the
  // heights happen to agree.
  if (from != to || hasRunningAnimations(retry_)) {
    animateValue(
        retry_, "height", from, to, kRetryLineMs, QEasingCurve::Linear,
        [this](double height) { retry_->setFixedHeight(int(std::lround(height))); },
        [this, retrying] {
          // The animation pinned the height with setFixedHeight(); lifting both limits lets the
          // layout size the button again.
          retry_->setVisible(retrying);
          retry_->setMinimumHeight(0);
          retry_->setMaximumHeight(QWIDGETSIZE_MAX);
        });
  }
  // Shown alone, outside a popover, it takes the size it asks for.
  if (!parentWidget()) adjustSize();
}

// A left click on the retry button is taken by the button and emits through its clicked signal, so
// it does not arrive here and emit twice.
void UploadPopover::mouseReleaseEvent(QMouseEvent* event) {
  if (retryable_) Q_EMIT retryRequested();
  QFrame::mouseReleaseEvent(event);
}

void UploadPopover::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  // With a retry to offer, the keyboard lands on it.
  if (retry_->isVisible()) retry_->setFocus(event->reason());
}

// Serves the keys while the popover itself has the focus. A retry key ends here; others go to the
// base class, which lets them travel on to the parent.
void UploadPopover::keyPressEvent(QKeyEvent* event) {
  if (retryable_ &&
      (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    Q_EMIT retryRequested();
    return;
  }
  QFrame::keyPressEvent(event);
}

}  // namespace veltrix
