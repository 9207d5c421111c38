#pragma once
// A calendar date without time of day. It keeps the three numbers as given
// and checks nothing.

#include <QString>

#include <cstddef>

namespace veltrix {

class Date {
 public:
  constexpr Date() = default;
  constexpr Date(int year, int month, int day) : year_(year), month_(month), day_(day) {}

  constexpr int year() const { return year_; }
  constexpr int month() const { return month_; }
  constexpr int day() const { return day_; }

  // Negative, zero or positive: year first, then month, then day.
  constexpr int compareTo(const Date& other) const {
    if (year_ != other.year_) return year_ < other.year_ ? -1 : 1;
    if (month_ != other.month_) return month_ < other.month_ ? -1 : 1;
    if (day_ != other.day_) return day_ < other.day_ ? -1 : 1;
    return 0;
  }
  friend constexpr bool operator==(const Date& a, const Date& b) { return a.compareTo(b) == 0; }
  friend constexpr bool operator<(const Date& a, const Date& b) { return a.compareTo(b) < 0; }

  // The year without leading zeros, month and day with two digits: 2024-03-05, 33-01-05.
  QString toString() const;

  // Reads the date of an ISO 8601 text (the timestamp grammar): the UTC date
  // of the instant when the text carries a zone, the date as written when it
  // does not. Throws wire::FormatError("Invalid date format").
  static Date parse(const QString& text);

 private:
  int year_ = 0;
  int month_ = 1;
  int day_ = 1;
};

std::size_t qHash(const Date& value, std::size_t seed = 0);

}  // namespace veltrix
