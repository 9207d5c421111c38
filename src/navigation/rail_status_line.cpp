#include "navigation/rail_status_line.h"

#include <QHBoxLayout>
#include <QLabel>

#include "controllers/attachment_service.h"
#include "core/disk_full.h"
#include "core/service_locator.h"
#include "widgets/icons.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
// Below this many files the progress is shown without a share.
constexpr int kCountedDownloads = 5;
const QString kLowSpaceText = QStringLiteral("Low disk space");
const QString kFullText = QStringLiteral("Disk full");
}  // namespace

RailStatusLine::RailStatusLine(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("railStatusLine"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  spinner_ = new ProgressSpinner(20, 2, this);
  spinner_->setColor(GlobalTheme::theme().disabledColor);
  row->addWidget(spinner_);
  icon_ = new QLabel(this);
  icon_->setFixedSize(22, 22);
  row->addWidget(icon_);
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("railStatusText"));
  row->addWidget(label_, 1);
  // Tests of one page frame it without the attachment service on purpose:
  // the line then shows no download and no warning.
  if (auto* attachments = locator().find<AttachmentService>()) {
    attachments->downloadPhase.watch(this, [this](const QString&) { refresh(); });
    attachments->downloadTotal.watch(this, [this](const int&) { refresh(); });
    attachments->downloadDone.watch(this, [this](const int&) { refresh(); });
    attachments->hasEnoughDiskSpace.watch(this, [this](const bool&) { refresh(); });
    attachments->aboveCriticalDiskSpace.watch(this, [this](const bool&) { refresh(); });
  }
  // Said as long as any work still finds the disk full.
  connect(&DiskFullNotices::instance(), &DiskFullNotices::fullChanged, this, [this] { refresh(); });
  refresh();
}

void RailStatusLine::setTextShown(bool shown) { label_->setVisible(shown); }

QString RailStatusLine::text() const { return label_->text(); }

std::optional<double> RailStatusLine::progress() const { return spinner_->value(); }

void RailStatusLine::refresh() {
  const auto* attachments = locator().find<AttachmentService>();
  const bool full = DiskFullNotices::instance().isFull();
  warning_ = full || (attachments && !attachments->hasEnoughDiskSpace.get());
  if (full) {
    showWarning(kFullText, true);
  } else if (warning_) {
    showWarning(kLowSpaceText, !attachments->aboveCriticalDiskSpace.get());
  } else {
    showProgress();
  }
}

void RailStatusLine::showWarning(const QString& text, bool critical) {
  // Low space in amber, below the critical mark and a full disk in red.
  warningColor_ = critical ? GlobalTheme::criticalColor : GlobalTheme::amberColor;
  icon_->setPixmap(glyphPixmap(glyphs::warning, warningColor_, 22));
  label_->setText(text);
  // What to do about it, for the pointer and for a screen reader.
  const QString advice = text == kFullText ? QString::fromUtf8(kDiskFullMessage) : QString();
  icon_->setToolTip(advice);
  label_->setToolTip(advice);
  label_->setAccessibleDescription(advice);
  setStyleState(label_, "warning", critical ? QStringLiteral("critical") : QStringLiteral("low"));
  spinner_->hide();
  icon_->show();
  setVisible(true);
}

void RailStatusLine::showProgress() {
  const auto* attachments = locator().find<AttachmentService>();
  const int total = attachments ? attachments->downloadTotal.get() : 0;
  const int done = attachments ? attachments->downloadDone.get() : 0;
  if (total == 0) {
    spinner_->setValue(0.0);
  } else if (total < kCountedDownloads) {
    spinner_->setValue(std::nullopt);
  } else {
    spinner_->setValue(static_cast<double>(done) / total);
  }
  label_->setText(
      (QStringLiteral("Loading ") + (attachments ? attachments->downloadPhase.get() : QString())).trimmed());
  setStyleState(label_, "warning", QString());
  icon_->hide();
  spinner_->show();
  setVisible(total != 0);
}

}  // namespace veltrix
