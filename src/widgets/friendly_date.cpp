/*
 * Words a moment relative to a given now as a date part and a time part, which FriendlyDate
 * computes once from the clock and shows as two labels in a row.
 */
#include "widgets/friendly_date.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

#include <stdexcept>

#include "core/clock.h"
#include "widgets/colors.h"
#include "widgets/theme.h"

namespace veltrix {

QString getDayOfMonthSuffix(int day) {
  if (day < 1 || day > 31) throw std::invalid_argument("Invalid day of month");
  // Tested before the last digit, which would make 11 "11st"; 21 passes on to the switch and gets
  // "st".
  if (day >= 11 && day <= 13) return QStringLiteral("th");
  switch (day % 10) {
    case 1:
      return QStringLiteral("st");
    case 2:
      return QStringLiteral("nd");
    case 3:
      return QStringLiteral("rd");
    default:
      return QStringLiteral("th");
  }
}

FriendlyDateText friendlyDateText(const QDateTime& moment, const QDateTime& now) {
  // The application's locale (English, United States), set at start.
  const QLocale locale;
  const QDateTime d = moment.toLocalTime();
  const QDateTime local = now.toLocalTime();
  // The limits count from local midnight, so they do not shift with the hour at which the text is
  // made.
  const QDateTime today(local.date(), QTime(0, 0));
  FriendlyDateText out;
  if (d > today) {
    out.date = QStringLiteral("Today");
  } else if (d > today.addSecs(-604800)) {
    out.date = locale.toString(d, QStringLiteral("ddd"));
  } else {
    QString pattern = QStringLiteral("MMM d'") + getDayOfMonthSuffix(d.date().day());
    // The suffix stands inside quotes, or its letters would be read as format fields. The quote
    // opened after the day is closed in both branches, and a doubled quote prints an apostrophe: 3
    // March 2023 seen in 2024 gives the pattern MMM d'rd' ''yy and the text "Mar 3rd '23".
    pattern += d.date().year() != local.date().year() ? QStringLiteral("' ''yy") : QStringLiteral("'");
    out.date = locale.toString(d, pattern);
  }
  out.time = locale.toString(d, QStringLiteral("h:mm AP"));
  return out;
}

FriendlyDate::FriendlyDate(const QDateTime& moment, QWidget* parent) : QWidget(parent) {
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::current().nowUtcMicros() / 1000, Qt::UTC);
  text_ = friendlyDateText(moment, now);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // The sheet colours the two parts by name.
  const auto makeLabel = [this](const QString& text, const QString& name) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    return label;
  };
  row->addWidget(makeLabel(text_.date, QStringLiteral("friendlyDateDay")));
  row->addWidget(makeLabel(text_.time, QStringLiteral("friendlyDateTime")));
  // Takes the spare width, so the two labels stay side by side.
  row->addStretch(1);
}

}  // namespace veltrix
