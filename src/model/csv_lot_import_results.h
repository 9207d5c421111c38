#pragma once
// The answer of the CSV lot check and import.

#include "model/common_fields.h"
#include "model/job_site.h"
#include "model/lot_import_validation_error.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_CSV_LOT_IMPORT_RESULTS(F) \
  F(validationErrors, "validation_errors", wire::List<LotImportValidationError>, NotNullable, wire::emptyList)   \
  VELTRIX_WIRE_OUTCOME_FIELDS(F) \
  F(jobSites,         "job_sites",         wire::List<JobSite>,                  NotNullable, wire::emptyList)
// clang-format on
VELTRIX_WIRE_RECORD(CsvLotImportResults, VELTRIX_CSV_LOT_IMPORT_RESULTS)

}  // namespace veltrix
