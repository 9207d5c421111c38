#pragma once
// The app bar's upload status: a pulsing ring while photo uploads wait in
// the outbox, with the attachment store's counts in its name and tooltip.
// Pressing it asks for the upload popover (built with the notes pages).

#include <QToolButton>

namespace veltrix {

class PulsingRing;

// "Uploading 3 attachments, 1 waiting to retry" and the like.
QString uploadStatusText(int queued, int retrying);

class UploadStatusIndicator : public QToolButton {
  Q_OBJECT

 public:
  explicit UploadStatusIndicator(QWidget* parent = nullptr);

 Q_SIGNALS:
  void popoverRequested();

 private:
  void refresh();

  PulsingRing* ring_;
};

}  // namespace veltrix
