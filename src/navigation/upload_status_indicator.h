#pragma once
// The app bar's upload status: a pulsing ring while photo uploads wait in
// the outbox, with the attachment store's counts in its name and tooltip.
// Pressing it starts an outbox pass and opens the upload popover, whose tap
// makes the uploads waiting for a retry eligible at once.

#include <QPointer>
#include <QToolButton>

namespace veltrix {

class PulsingRing;
class UploadPopover;

// "Uploading 3 attachments, 1 waiting to retry" and the like.
QString uploadStatusText(int queued, int retrying);

class UploadStatusIndicator : public QToolButton {
  Q_OBJECT

 public:
  explicit UploadStatusIndicator(QWidget* parent = nullptr);

  // Starts a pass and opens the popover below the button.
  UploadPopover* openPopover();

 Q_SIGNALS:
  void popoverRequested();

 private:
  void refresh();

  PulsingRing* ring_;
  QPointer<UploadPopover> popover_;
};

}  // namespace veltrix
