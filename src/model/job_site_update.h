#pragma once
// A change to some members of one lot. Each value is paired with a "has_"
// flag: true with a value sets the lot's member, true without one clears it,
// false leaves it alone. New builders start with every flag false.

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
#define VELTRIX_JOB_SITE_UPDATE(F) \
  F(jobSiteIdExternal,        "job_site_id_external",         QString,             Required,    wire::none)   \
  F(communityId,              "community_id",                 std::int64_t,        Optional,    wire::none)   \
  F(hasCommunityId,           "has_community_id",             bool,                NotNullable, false)        \
  F(communityAliasId,         "community_alias_id",           std::int64_t,        Optional,    wire::none)   \
  F(hasCommunityAliasId,      "has_community_alias_id",       bool,                NotNullable, false)        \
  F(accountId,                "account_id",                   std::int64_t,        Optional,    wire::none)   \
  F(hasAccountId,             "has_account_id",               bool,                NotNullable, false)        \
  F(identifierMethod,         "identifier_method",            IdentifierMethod,    Optional,    wire::none)   \
  F(hasIdentifierMethod,      "has_identifier_method",        bool,                NotNullable, false)        \
  F(identifier,               "identifier",                   QString,             Optional,    wire::none)   \
  F(hasIdentifier,            "has_identifier",               bool,                NotNullable, false)        \
  F(jobAddress,               "job_address",                  QString,             Optional,    wire::none)   \
  F(hasJobAddress,            "has_job_address",              bool,                NotNullable, false)        \
  F(jobNumber,                "job_number",                   QString,             Optional,    wire::none)   \
  F(hasJobNumber,             "has_job_number",               bool,                NotNullable, false)        \
  F(lot,                      "lot",                          QString,             Optional,    wire::none)   \
  F(hasLot,                   "has_lot",                      bool,                NotNullable, false)        \
  F(block,                    "block",                        QString,             Optional,    wire::none)   \
  F(hasBlock,                 "has_block",                    bool,                NotNullable, false)        \
  F(buyerName,                "buyer_name",                   QString,             Optional,    wire::none)   \
  F(hasBuyerName,             "has_buyer_name",               bool,                NotNullable, false)        \
  F(jobCity,                  "job_city",                     QString,             Optional,    wire::none)   \
  F(hasJobCity,               "has_job_city",                 bool,                NotNullable, false)        \
  F(jobState,                 "job_state",                    QString,             Optional,    wire::none)   \
  F(hasJobState,              "has_job_state",                bool,                NotNullable, false)        \
  F(jobZip,                   "job_zip",                      QString,             Optional,    wire::none)   \
  F(hasJobZip,                "has_job_zip",                  bool,                NotNullable, false)        \
  F(sourceType,               "source_type",                  JobSiteSource,       Optional,    wire::none)   \
  F(hasSourceType,            "has_source_type",              bool,                NotNullable, false)        \
  F(foundationStatus,         "foundation_status",            FoundationStatus,    Optional,    wire::none)   \
  F(hasFoundationStatus,      "has_foundation_status",        bool,                NotNullable, false)        \
  F(framingStatus,            "framing_status",               FramingStatus,       Optional,    wire::none)   \
  F(hasFramingStatus,         "has_framing_status",           bool,                NotNullable, false)        \
  F(preinspectionStatus,      "preinspection_status",         PreinspectionStatus, Optional,    wire::none)   \
  F(hasPreinspectionStatus,   "has_preinspection_status",     bool,                NotNullable, false)        \
  F(mechanicalStatus,         "mechanical_status",            MechanicalStatus,    Optional,    wire::none)   \
  F(hasMechanicalStatus,      "has_mechanical_status",        bool,                NotNullable, false)        \
  F(drywallStatus,            "drywall_status",               DrywallStatus,       Optional,    wire::none)   \
  F(hasDrywallStatus,         "has_drywall_status",           bool,                NotNullable, false)        \
  F(hvacStatus,               "hvac_status",                  bool,                Optional,    wire::none)   \
  F(hasHvacStatus,            "has_hvac_status",              bool,                NotNullable, false)        \
  F(jobReadyStatus,           "job_ready_status",             bool,                Optional,    wire::none)   \
  F(hasJobReadyStatus,        "has_job_ready_status",         bool,                NotNullable, false)        \
  F(cabinetStatus,            "cabinet_status",               ProductStatus,       Optional,    wire::none)   \
  F(hasCabinetStatus,         "has_cabinet_status",           bool,                NotNullable, false)        \
  F(tileStatus,               "tile_status",                  ProductStatus,       Optional,    wire::none)   \
  F(hasTileStatus,            "has_tile_status",              bool,                NotNullable, false)        \
  F(countertopStatus,         "countertop_status",            ProductStatus,       Optional,    wire::none)   \
  F(hasCountertopStatus,      "has_countertop_status",        bool,                NotNullable, false)        \
  F(backsplashStatus,         "backsplash_status",            ProductStatus,       Optional,    wire::none)   \
  F(hasBacksplashStatus,      "has_backsplash_status",        bool,                NotNullable, false)        \
  F(lvtLvpStatus,             "lvt_lvp_status",               ProductStatus,       Optional,    wire::none)   \
  F(hasLvtLvpStatus,          "has_lvt_lvp_status",           bool,                NotNullable, false)        \
  F(sheetVinylStatus,         "sheet_vinyl_status",           ProductStatus,       Optional,    wire::none)   \
  F(hasSheetVinylStatus,      "has_sheet_vinyl_status",       bool,                NotNullable, false)        \
  F(woodStatus,               "wood_status",                  ProductStatus,       Optional,    wire::none)   \
  F(hasWoodStatus,            "has_wood_status",              bool,                NotNullable, false)        \
  F(carpetStatus,             "carpet_status",                ProductStatus,       Optional,    wire::none)   \
  F(hasCarpetStatus,          "has_carpet_status",            bool,                NotNullable, false)        \
  F(orderEntryCompletedAt,    "order_entry_completed_at",     Timestamp,           Optional,    wire::none)   \
  F(hasOrderEntryCompletedAt, "has_order_entry_completed_at", bool,                NotNullable, false)        \
  F(lastVisitAt,              "last_visit_at",                Timestamp,           Optional,    wire::none)   \
  F(hasLastVisitAt,           "has_last_visit_at",            bool,                NotNullable, false)        \
  F(jobSiteCompletedAt,       "job_site_completed_at",        Timestamp,           Optional,    wire::none)   \
  F(hasJobSiteCompletedAt,    "has_job_site_completed_at",    bool,                NotNullable, false)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteUpdate, VELTRIX_JOB_SITE_UPDATE)

}  // namespace veltrix
