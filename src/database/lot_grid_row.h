#pragma once
// One lot as the lot grid keeps it: what its columns show and what orders,
// groups and marks it, and nothing more, since a grid holds a hundred
// thousand of them. Statuses are codes, dates are single numbers, and the
// community and builder names are shared by the rows of one result. A page
// that needs the whole lot reads it by its id (AppDb::getJobSite).

#include "database/column_kinds.h"
#include "database/job_site_grid_data.h"

#include "model/job_site_update.h"
#include "model/timestamp.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace veltrix::db {

// The lot columns the grid keeps, X(member, "sql_name", Kind), each as the
// lot table declares it; the row's members, the grid's select and the
// reading of a row all come from this list. Texts first, then numbers,
// dates and codes, so the row packs without gaps.
#define VELTRIX_DB_LOT_GRID_COLUMNS(X)                                                                                 \
  X(jobSiteIdExternal, "job_site_id_external", col::Text)                                                              \
  X(identifier, "identifier", col::Text)                                                                               \
  X(block, "block", col::OptText)                                                                                      \
  X(jobAddress, "job_address", col::OptText)                                                                           \
  X(buyerName, "buyer_name", col::OptText)                                                                             \
  X(communityId, "community_id", col::Int)                                                                             \
  X(accountId, "account_id", col::Int)                                                                                 \
  X(foundationUpdatedAt, "foundation_updated_at", col::OptIsoTime)                                                     \
  X(framingUpdatedAt, "framing_updated_at", col::OptIsoTime)                                                           \
  X(preinspectionUpdatedAt, "preinspection_updated_at", col::OptIsoTime)                                               \
  X(mechanicalUpdatedAt, "mechanical_updated_at", col::OptIsoTime)                                                     \
  X(drywallUpdatedAt, "drywall_updated_at", col::OptIsoTime)                                                           \
  X(cabinetUpdatedAt, "cabinet_updated_at", col::OptIsoTime)                                                           \
  X(tileUpdatedAt, "tile_updated_at", col::OptIsoTime)                                                                 \
  X(countertopUpdatedAt, "countertop_updated_at", col::OptIsoTime)                                                     \
  X(backsplashUpdatedAt, "backsplash_updated_at", col::OptIsoTime)                                                     \
  X(woodUpdatedAt, "wood_updated_at", col::OptIsoTime)                                                                 \
  X(lvtLvpUpdatedAt, "lvt_lvp_updated_at", col::OptIsoTime)                                                            \
  X(sheetVinylUpdatedAt, "sheet_vinyl_updated_at", col::OptIsoTime)                                                    \
  X(carpetUpdatedAt, "carpet_updated_at", col::OptIsoTime)                                                             \
  X(maxStatusUpdatedAt, "max_status_updated_at", col::OptIsoTime)                                                      \
  X(orderEntryCompletedAt, "order_entry_completed_at", col::OptIsoTime)                                                \
  X(jobSiteCompletedAt, "job_site_completed_at", col::OptIsoTime)                                                      \
  X(identifierMethod, "identifier_method", col::Code<IdentifierMethod>)                                                \
  X(foundationStatus, "foundation_status", col::Code<FoundationStatus>)                                                \
  X(framingStatus, "framing_status", col::Code<FramingStatus>)                                                         \
  X(preinspectionStatus, "preinspection_status", col::Code<PreinspectionStatus>)                                       \
  X(mechanicalStatus, "mechanical_status", col::Code<MechanicalStatus>)                                                \
  X(drywallStatus, "drywall_status", col::Code<DrywallStatus>)                                                         \
  X(cabinetStatus, "cabinet_status", col::Code<ProductStatus>)                                                         \
  X(tileStatus, "tile_status", col::Code<ProductStatus>)                                                               \
  X(countertopStatus, "countertop_status", col::Code<ProductStatus>)                                                   \
  X(backsplashStatus, "backsplash_status", col::Code<ProductStatus>)                                                   \
  X(woodStatus, "wood_status", col::Code<ProductStatus>)                                                               \
  X(lvtLvpStatus, "lvt_lvp_status", col::Code<ProductStatus>)                                                          \
  X(sheetVinylStatus, "sheet_vinyl_status", col::Code<ProductStatus>)                                                  \
  X(carpetStatus, "carpet_status", col::Code<ProductStatus>)                                                           \
  X(syncStatus, "sync_status", col::Code<SyncStatus>)                                                                  \
  X(hvacStatus, "hvac_status", col::Bool)

// An optional stored instant in one number. Stored times are read as UTC,
// so the flag a Timestamp carries is not kept.
class StoredTime {
 public:
  StoredTime() = default;
  StoredTime(const std::optional<Timestamp>& value)  // NOLINT: stands in for the optional it keeps
      : micros_(value ? value->microsecondsSinceEpoch() : kNone) {}
  StoredTime(const Timestamp& value) : micros_(value.microsecondsSinceEpoch()) {}  // NOLINT: as above
  bool has_value() const { return micros_ != kNone; }
  explicit operator bool() const { return has_value(); }
  std::optional<Timestamp> get() const {
    if (!has_value()) return std::nullopt;
    return Timestamp::fromMicrosecondsSinceEpoch(micros_, true);
  }
  operator std::optional<Timestamp>() const { return get(); }  // NOLINT: reads as the optional it keeps
  bool operator==(const StoredTime&) const = default;

 private:
  static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
  std::int64_t micros_ = kNone;
};

// How the grid keeps a column's value: dates as StoredTime, the rest as read.
template <typename T>
struct GridKept {
  using Type = T;
};
template <>
struct GridKept<std::optional<Timestamp>> {
  using Type = StoredTime;
};

// What few rows have, held apart (an update is large and most rows have
// none) and compared by value.
template <class T>
class SharedValue {
 public:
  SharedValue() = default;
  SharedValue(const T& value)  // NOLINT: set from a value as an optional is
      : value_(std::make_shared<const T>(value)) {}
  SharedValue(const std::optional<T>& value)  // NOLINT: as above; none clears it
      : value_(value ? std::make_shared<const T>(*value) : nullptr) {}
  explicit operator bool() const { return value_ != nullptr; }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  bool operator==(const SharedValue& other) const {
    return value_ == other.value_ || (value_ && other.value_ && *value_ == *other.value_);
  }

 private:
  std::shared_ptr<const T> value_;
};

// A lot's merged unsent edits.
using SharedUpdate = SharedValue<JobSiteUpdate>;

#define VELTRIX_DB_LOT_GRID_FIELD(member, sql, Kind) GridKept<Kind::Type>::Type member{};

struct LotGridRow {
  VELTRIX_DB_LOT_GRID_COLUMNS(VELTRIX_DB_LOT_GRID_FIELD)
  QString communityName;
  QString accountName;
  std::int64_t noteCount = 0;
  // Set by the grid: the lot's unsent edits, given up or queued, merged in
  // queue order.
  SharedUpdate pendingUpdate;
  // Set by the grid: the given-up ones among them.
  SharedValue<std::vector<NotSentEdit>> notSentEdits;
  bool isOverdue = false;

  // Lays one more unsent update over the row; a later set field wins (see
  // copyWithSetFields).
  void mergePendingUpdate(const JobSiteUpdate& update);

  // When a stage was completed: now for a pending completion, else the stored
  // date of a stored completion, else none.
  std::optional<Timestamp> foundationCompletedAt() const;
  std::optional<Timestamp> framingCompletedAt() const;
  std::optional<Timestamp> preinspectionCompletedAt() const;
  std::optional<Timestamp> mechanicalCompletedAt() const;
  std::optional<Timestamp> drywallCompletedAt() const;

  bool operator==(const LotGridRow&) const = default;
};

// The grid's row of a whole lot: the lot page draws and edits its status
// cells as the grid does.
LotGridRow toLotGridRow(const JobSiteGridData& lot);

}  // namespace veltrix::db
