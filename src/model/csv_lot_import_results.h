#pragma once
// The answer of the CSV lot check and import.

#include "model/wire.h"
#include "model/job_site.h"
#include "model/lot_import_validation_error.h"

namespace veltrix {

// clang-format off
#define VELTRIX_CSV_LOT_IMPORT_RESULTS(F) \
  F(validationErrors, "validation_errors", wire::List<LotImportValidationError>, NotNullable, wire::emptyList)   \
  F(success,          "success",           bool,                                 Required,    wire::none)        \
  F(message,          "message",           QString,                              NotNullable, "")                \
  F(jobSites,         "job_sites",         wire::List<JobSite>,                  NotNullable, wire::emptyList)
// clang-format on
VELTRIX_WIRE_RECORD(CsvLotImportResults, VELTRIX_CSV_LOT_IMPORT_RESULTS)

}  // namespace veltrix
