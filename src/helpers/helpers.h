#pragma once
// Small functions that pages of every kind share: lot identifiers, date texts
// and the product types in display order.

#include <QString>

#include <optional>
#include <vector>

namespace veltrix {

enum class IdentifierMethod : int;
enum class ProductType : int;
class Timestamp;

// A lot's identifier from its parts, or std::invalid_argument naming the
// missing part:
//  - address: the address as given, even when blank;
//  - lotBlock: the lot, "-" and the block when the block is not blank, else
//    the lot (both untrimmed);
//  - manual: the identifier, untrimmed;
//  - undefined: refused.
QString getIdentifierForParts(IdentifierMethod identifierMethod, const std::optional<QString>& identifier,
                              const std::optional<QString>& address, const std::optional<QString>& lot,
                              const std::optional<QString>& block);

// A period in local dates, in the default locale's short forms: "Mar 3-9"
// within one month of this year, "Mar 3 - Apr 5" across months of this year,
// "Mar 3-9, 2023" within a month of another year, two full dates otherwise.
QString getDateRange(const Timestamp& start, const Timestamp& end);

// Does the one-off work of the first date text (the locale's calendar data,
// the time zone's rules, a format for each form), which would otherwise
// hold the first page to show a period for many frames. Any thread: start-up
// runs it on the thread pool.
void prepareDateFormatting();

// The local date as month-day-year: 03-07-2025.
QString getLocalDateString(const Timestamp& date);

// The seven product types in the order they are offered: cabinet, countertop,
// tile, lvtLvp, sheetVinyl, wood, carpet.
const std::vector<ProductType>& allProductTypes();

}  // namespace veltrix
