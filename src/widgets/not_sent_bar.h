#pragma once
// The line under something made or changed here that the service never
// received (its sending was given up): a red warning, "Not sent" with the
// service's reason when it refused the thing, and the buttons that send it
// again or remove it (delete what was made, discard a change). The thing
// itself stays until the user chooses.

#include <QColor>
#include <QWidget>

class QLabel;
class QPainter;
class QPushButton;

namespace veltrix {

// ", not sent: <reason>", or ", not sent" without one: what follows a value
// the service never took in its tooltip and accessible name.
QString notSentSuffix(const QString& reason);
// "Not sent: <reason>", or "Not sent" without one: the bar's line and the
// tooltip of a marked value.
QString notSentText(const QString& reason);

// The deep red of what was not sent (white on it reads at 5.6:1), the same
// in both looks.
inline const QColor kNotSentMarkColor = QColor::fromRgba(0xFFC62828);
// The not-sent mark over a value or photo the service never took: a deep
// red triangle in the top-right corner of `rect` with a white "!".
void paintNotSentMark(QPainter& painter, const QRect& rect);
// The right triangle of `size` in the top-right corner of `rect`.
void paintCornerMark(QPainter& painter, const QRect& rect, const QColor& color, int size);

class NotSentBar : public QWidget {
  Q_OBJECT

 public:
  // `what` ends the buttons' accessible names and `remove` names the second
  // button: "note" gives "Retry sending the note" and "Delete the unsent
  // note"; "change" and "Discard" give "Discard the unsent change".
  explicit NotSentBar(const QString& what, QWidget* parent = nullptr, const QString& remove = QStringLiteral("Delete"));

  // The service's reason, after "Not sent: "; empty shows "Not sent" alone.
  void setReason(const QString& reason);
  QString text() const;

  QPushButton* retryButton() const { return retry_; }
  QPushButton* deleteButton() const { return delete_; }

 Q_SIGNALS:
  void retryRequested();
  void deleteRequested();

 private:
  QLabel* label_;
  QPushButton* retry_;
  QPushButton* delete_;
};

}  // namespace veltrix
