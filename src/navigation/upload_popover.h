#pragma once
// The upload indicator's popover body: how many photos are being transferred
// and how many wait for a retry, a bar while anything is pending, and, when
// some wait, a tap that makes them eligible at once. Follows the attachment
// store's counts while open; the store closes it once nothing is pending.
// The retry line is a button, so the keyboard and screen readers reach the
// retry too; a tap anywhere on the body retries as well.

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

namespace veltrix {

class AttachmentService;

class UploadPopover : public QFrame {
  Q_OBJECT
 public:
  explicit UploadPopover(AttachmentService& store, QWidget* parent = nullptr);
  ~UploadPopover() override;

  static constexpr int kWidth = 400;

  QString title() const;
  QString countLine() const;
  QString retryLine() const;
  bool isRetryable() const { return retryable_; }
  bool isBarMoving() const;
  QLabel* titleLabel() const { return title_; }
  QPushButton* retryButton() const { return retry_; }

  // "Uploading..."/"Waiting..."/"Complete" and their lines, from the counts.
  // Refused uploads ("Not sent") and those held back by an unsent note or
  // lot are said apart, never as uploaded.
  static QString titleFor(int queued, bool pending, int notSent = 0);
  static QString countLineFor(int queued, bool pending, int held = 0, int notSent = 0);

 Q_SIGNALS:
  // Every pending upload was made eligible now.
  void retryRequested();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void refresh();

  AttachmentService& store_;
  bool retryable_;
  QLabel* icon_;
  QLabel* title_;
  QLabel* count_;
  QProgressBar* bar_;
  QPushButton* retry_;
};

}  // namespace veltrix
