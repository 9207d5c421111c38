#pragma once
// A short message at the bottom of a window that goes away by itself: what
// the user should know but need not answer (a refused page). Screen readers
// hear it as an alert.

#include <QLabel>

class QTimer;

namespace veltrix {

class NoticeBar : public QLabel {
  Q_OBJECT

 public:
  explicit NoticeBar(QWidget* window);
  // Shows the text over the bottom of the window, replacing an earlier one.
  void showNotice(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QTimer* hideTimer_;
};

}  // namespace veltrix
