#pragma once
// The relative date of notes: "Today", a weekday within the last week, or
// month and day (with the year when it is another year), then the time.

#include <QDateTime>
#include <QWidget>

namespace veltrix {

// "st", "nd", "rd" or "th"; throws std::invalid_argument("Invalid day of month") outside 1..31.
QString getDayOfMonthSuffix(int day);

struct FriendlyDateText {
  QString date;
  QString time;
};
// Both parts for a moment, seen at `now` (local time).
FriendlyDateText friendlyDateText(const QDateTime& moment, const QDateTime& now);

class FriendlyDate : public QWidget {
  Q_OBJECT

 public:
  // Reads the clock when built.
  explicit FriendlyDate(const QDateTime& moment, QWidget* parent = nullptr);
  const FriendlyDateText& text() const { return text_; }

 private:
  FriendlyDateText text_;
};

}  // namespace veltrix
