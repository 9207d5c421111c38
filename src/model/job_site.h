#pragma once
// The service's record of one lot, as the sync batch, the lot endpoints and
// the CSV import send it.

#include "model/common_fields.h"
#include "model/drywall_status.h"
#include "model/foundation_status.h"
#include "model/framing_status.h"
#include "model/identifier_method.h"
#include "model/job_site_source.h"
#include "model/mechanical_status.h"
#include "model/preinspection_status.h"
#include "model/product_status.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE(F) \
  F(jobSiteId,              "job_site_id",              std::int64_t,        Required,      wire::none)   \
  F(jobSiteIdExternal,      "job_site_id_external",     QString,             Required,      wire::none)   \
  F(communityId,            "community_id",             std::int64_t,        Required,      wire::none)   \
  F(communityAliasId,       "community_alias_id",       std::int64_t,        Optional,      wire::none)   \
  F(accountId,              "account_id",               std::int64_t,        Required,      wire::none)   \
  F(identifier,             "identifier",               QString,             Required,      wire::none)   \
  F(identifierMethod,       "identifier_method",        IdentifierMethod,    Required,      wire::none)   \
  F(jobNumber,              "job_number",               QString,             Optional,      wire::none)   \
  F(lot,                    "lot",                      QString,             Optional,      wire::none)   \
  F(block,                  "block",                    QString,             Optional,      wire::none)   \
  F(jobAddress,             "job_address",              QString,             Optional,      wire::none)   \
  F(jobCity,                "job_city",                 QString,             Optional,      wire::none)   \
  F(jobState,               "job_state",                QString,             Optional,      wire::none)   \
  F(jobZip,                 "job_zip",                  QString,             Optional,      wire::none)   \
  F(buyerName,              "buyer_name",               QString,             Optional,      wire::none)   \
  F(sourceType,             "source_type",              JobSiteSource,       Required,      wire::none)   \
  F(foundationStatus,       "foundation_status",        FoundationStatus,    Required,      wire::none)   \
  F(foundationUpdatedAt,    "foundation_updated_at",    Timestamp,           Optional,      wire::none)   \
  F(framingStatus,          "framing_status",           FramingStatus,       Required,      wire::none)   \
  F(framingUpdatedAt,       "framing_updated_at",       Timestamp,           Optional,      wire::none)   \
  F(preinspectionStatus,    "preinspection_status",     PreinspectionStatus, Required,      wire::none)   \
  F(preinspectionUpdatedAt, "preinspection_updated_at", Timestamp,           Optional,      wire::none)   \
  F(mechanicalStatus,       "mechanical_status",        MechanicalStatus,    Required,      wire::none)   \
  F(mechanicalUpdatedAt,    "mechanical_updated_at",    Timestamp,           Optional,      wire::none)   \
  F(drywallStatus,          "drywall_status",           DrywallStatus,       Required,      wire::none)   \
  F(drywallUpdatedAt,       "drywall_updated_at",       Timestamp,           Optional,      wire::none)   \
  F(hvacStatus,             "hvac_status",              bool,                Required,      wire::none)   \
  F(hvacUpdatedAt,          "hvac_updated_at",          Timestamp,           Optional,      wire::none)   \
  F(cabinetStatus,          "cabinet_status",           ProductStatus,       Required,      wire::none)   \
  F(cabinetUpdatedAt,       "cabinet_updated_at",       Timestamp,           Optional,      wire::none)   \
  F(tileStatus,             "tile_status",              ProductStatus,       Required,      wire::none)   \
  F(tileUpdatedAt,          "tile_updated_at",          Timestamp,           Optional,      wire::none)   \
  F(countertopStatus,       "countertop_status",        ProductStatus,       Required,      wire::none)   \
  F(countertopUpdatedAt,    "countertop_updated_at",    Timestamp,           Optional,      wire::none)   \
  F(backsplashStatus,       "backsplash_status",        ProductStatus,       Required,      wire::none)   \
  F(backsplashUpdatedAt,    "backsplash_updated_at",    Timestamp,           Optional,      wire::none)   \
  F(lvtLvpStatus,           "lvt_lvp_status",           ProductStatus,       Required,      wire::none)   \
  F(lvtLvpUpdatedAt,        "lvt_lvp_updated_at",       Timestamp,           Optional,      wire::none)   \
  F(sheetVinylStatus,       "sheet_vinyl_status",       ProductStatus,       Required,      wire::none)   \
  F(sheetVinylUpdatedAt,    "sheet_vinyl_updated_at",   Timestamp,           Optional,      wire::none)   \
  F(woodStatus,             "wood_status",              ProductStatus,       Required,      wire::none)   \
  F(woodUpdatedAt,          "wood_updated_at",          Timestamp,           Optional,      wire::none)   \
  F(carpetStatus,           "carpet_status",            ProductStatus,       Required,      wire::none)   \
  F(carpetUpdatedAt,        "carpet_updated_at",        Timestamp,           Optional,      wire::none)   \
  F(orderEntryCompletedAt,  "order_entry_completed_at", Timestamp,           Optional,      wire::none)   \
  F(lastVisitAt,            "last_visit_at",            Timestamp,           Optional,      wire::none)   \
  F(jobSiteCompletedAt,     "job_site_completed_at",    Timestamp,           Optional,      wire::none)   \
  VELTRIX_WIRE_AUDIT_FIELDS(F) \
  F(maxStatusUpdatedAt,     "max_status_updated_at",    Timestamp,           AlwaysWritten, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(JobSite, VELTRIX_JOB_SITE)

}  // namespace veltrix
