/*
 * Implements the CsvLotImportResults record, whose outcome fields sit between its two lists.
 */
#include "model/csv_lot_import_results.h"

#include "model/wire_impl.h"

namespace veltrix {

VELTRIX_WIRE_RECORD_IMPL(CsvLotImportResults, VELTRIX_CSV_LOT_IMPORT_RESULTS)

}  // namespace veltrix
