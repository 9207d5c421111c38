/*
 * Produces lot identifiers, date texts and the ordered product type list. For a period, timestamps
 * become local calendar dates first, and comparing their years and months picks the ICU skeletons
 * to format. One shared formatter keeps a format per skeleton for the current default locale and
 * rebuilds them when that locale changes. Its lock lets preparation run on another thread while a
 * page asks for a text.
 */
#include "helpers/helpers.h"

#include <QLocale>

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "core/clock.h"
#include "model/identifier_method.h"
#include "model/product_type.h"
#include "model/timestamp.h"

namespace veltrix {
namespace {

bool isBlank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

struct LocalDate {
  std::int64_t year;
  int month;
  int day;
};

// The shift to local time comes before the split into fields, as it can change the day: 23:30 UTC
// on March 3 is March 4 two hours further east.
LocalDate localDateOf(const Timestamp& time) {
  const auto fields = time.toLocal().fields();
  return {fields.year, fields.month, fields.day};
}

// The ICU date skeletons the date texts use.
constexpr const char* kMonthDay = "MMMd";
constexpr const char* kMonth = "MMM";
constexpr const char* kDay = "d";
constexpr const char* kYear = "y";
constexpr const char* kFullDate = "yMMMd";
// prepare() walks this list; a skeleton left out still works, but its format is made on first use.
constexpr const char* kSkeletons[] = {kMonthDay, kMonth, kDay, kYear, kFullDate};

// The default locale's pattern for an ICU date skeleton, applied to a
// calendar date. The date is formatted in GMT: it is already local. Any
// thread, one call at a time.
class SkeletonFormatter {
 public:
  QString format(const LocalDate& date, const char* skeleton) {
    const std::lock_guard lock(mutex_);
    UErrorCode status = U_ZERO_ERROR;
    auto& format = formatFor(skeleton, status);
    // set() below doesn't touch the milliseconds, so the previous call's fields are cleared first.
    calendar_->clear();
    // ICU counts months from 0, so March goes in as 2. Noon keeps the moment well away from either
    // day boundary.
    calendar_->set(int32_t(date.year), date.month - 1, date.day, 12, 0, 0);
    const UDate when = calendar_->getTime(status);
    icu::UnicodeString out;
    format.format(when, out);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("Date formatting failed: ") + u_errorName(status));
    // Both sides hold UTF-16. The length is passed because ICU's buffer need not end in a null.
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
  }

  // Loads the locale's data and makes the format of every skeleton.
  void prepare() {
    const std::lock_guard lock(mutex_);
    UErrorCode status = U_ZERO_ERROR;
    for (const char* skeleton : kSkeletons) formatFor(skeleton, status);
  }

 private:
  // Changes the cache without locking, so the caller must hold mutex_. The returned reference
  // lasts until a locale change clears formats_, which is why format() keeps the lock while using
  // it.
  icu::SimpleDateFormat& formatFor(const char* skeleton, UErrorCode& status) {
    const QString localeName = QLocale().name();
    // Generator, calendar and formats all depend on the locale and are replaced together; a format
    // kept from the old one would mix languages.
    if (localeName != localeName_) {
      // "C" has no ICU data of its own.
      localeName_ = localeName;
      locale_ = icu::Locale(localeName == QLatin1String("C") ? "en_US" : localeName.toLatin1().constData());
      generator_.reset(icu::DateTimePatternGenerator::createInstance(locale_, status));
      calendar_ = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), status);
      // Proleptic Gregorian, as the rest of the program counts dates.
      calendar_->setGregorianChange(-1e300, status);
      formats_.clear();
    }
    auto it = formats_.find(skeleton);
    if (it == formats_.end()) {
      // The generator turns the skeleton into the locale's own order and punctuation: MMMd becomes
      // "MMM d" in American English but "d MMM" in British English.
      const auto pattern = generator_->getBestPattern(icu::UnicodeString(skeleton), status);
      auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale_, status);
      // The format takes ownership, hence the clone. Its zone must match the calendar's, or the
      // printed day could shift.
      format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
      it = formats_.emplace(skeleton, std::move(format)).first;
    }
    if (U_FAILURE(status)) throw std::runtime_error(std::string("Date formatting failed: ") + u_errorName(status));
    return *it->second;
  }

  // Guards all the members below; ICU calendars and formats must not be used by two threads at
  // once.
  std::mutex mutex_;
  QString localeName_;
  icu::Locale locale_;
  std::unique_ptr<icu::DateTimePatternGenerator> generator_;
  std::unique_ptr<icu::GregorianCalendar> calendar_;
  std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formats_;
};

// Created on first use and shared, so what prepareDateFormatting() builds is what getDateRange()
// later finds.
SkeletonFormatter& formatter() {
  static SkeletonFormatter instance;
  return instance;
}

}  // namespace

QString getIdentifierForParts(IdentifierMethod identifierMethod, const std::optional<QString>& identifier,
                              const std::optional<QString>& address, const std::optional<QString>& lot,
                              const std::optional<QString>& block) {
  switch (identifierMethod) {
    case IdentifierMethod::address:
      if (!address) throw std::invalid_argument("Address cannot be empty");
      return *address;
    case IdentifierMethod::lotBlock:
      if (isBlank(lot)) throw std::invalid_argument("Lot cannot be empty");
      // Lot "12" with block "B" gives "12-B"; with a block of blanks it gives "12".
      return isBlank(block) ? *lot : *lot + QLatin1Char('-') + *block;
    case IdentifierMethod::manual:
      if (isBlank(identifier)) throw std::invalid_argument("Identifier cannot be empty");
      return *identifier;
    default:
      throw std::invalid_argument(("Unknown identifier method " + toString(identifierMethod) + "}`").toStdString());
  }
}

QString getDateRange(const Timestamp& start, const Timestamp& end) {
  const LocalDate from = localDateOf(start);
  const LocalDate to = localDateOf(end);
  // The current year is also a local one, so it agrees with the two dates around New Year.
  const auto thisYear = localDateOf(Timestamp::fromMicrosecondsSinceEpoch(Clock::current().nowUtcMicros())).year;
  auto& f = formatter();
  const bool sameYear = from.year == to.year;
  const bool sameMonth = sameYear && from.month == to.month;
  if (sameYear && !sameMonth && from.year == thisYear)
    return f.format(from, kMonthDay) + QStringLiteral(" - ") + f.format(to, kMonthDay);
  if (sameMonth) {
    // Put together from single fields, so the month stands first and is written once in any
    // locale.
    QString text =
        f.format(from, kMonth) + QLatin1Char(' ') + f.format(from, kDay) + QLatin1Char('-') + f.format(to, kDay);
    if (from.year != thisYear) text += QStringLiteral(", ") + f.format(from, kYear);
    return text;
  }
  // Reached when the years differ, or when the months differ within another year: in American
  // English, "Dec 28, 2024 - Jan 4, 2025".
  return f.format(from, kFullDate) + QStringLiteral(" - ") + f.format(to, kFullDate);
}

void prepareDateFormatting() {
  // The time zone's rules, read on the first local date.
  localDateOf(Timestamp::fromMicrosecondsSinceEpoch(0));
  formatter().prepare();
}

// Fixed order and zero padding, independent of the locale, unlike the period texts.
QString getLocalDateString(const Timestamp& date) {
  const LocalDate local = localDateOf(date);
  return QStringLiteral("%1-%2-%3")
      .arg(local.month, 2, 10, QLatin1Char('0'))
      .arg(local.day, 2, 10, QLatin1Char('0'))
      .arg(local.year);
}

// The list is built once and lives until the program ends, so callers may keep the reference.
const std::vector<ProductType>& allProductTypes() {
  static const std::vector<ProductType> types{ProductType::cabinet, ProductType::countertop, ProductType::tile,
                                              ProductType::lvtLvp,  ProductType::sheetVinyl, ProductType::wood,
                                              ProductType::carpet};
  return types;
}

}  // namespace veltrix
