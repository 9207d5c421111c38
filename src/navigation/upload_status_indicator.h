#pragma once
// The app bar's upload status: a pulsing ring while photo uploads wait in
// the outbox or were refused, with the attachment store's counts in its name
// and tooltip.
// Pressing it (a click, Space, Return or Enter) starts an outbox pass and
// opens the upload popover in the window, whose tap makes the uploads
// waiting for a retry eligible at once.

#include <QPointer>
#include <QToolButton>

namespace veltrix {

class Popover;
class PulsingRing;
class UploadPopover;

// "Uploading 3 attachments, 1 attachment waiting to retry" and the like;
// uploads held back by an unsent note or lot and refused ones are said apart.
QString uploadStatusText(int queued, int retrying, int held = 0, int notSent = 0);

class UploadStatusIndicator : public QToolButton {
  Q_OBJECT

 public:
  explicit UploadStatusIndicator(QWidget* parent = nullptr);

  // Starts a pass and opens the popover below the button; returns its body.
  UploadPopover* openPopover();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 Q_SIGNALS:
  void popoverRequested();

 private:
  void refresh();

  PulsingRing* ring_;
  QPointer<Popover> popover_;
};

}  // namespace veltrix
