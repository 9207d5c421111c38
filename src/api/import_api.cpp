/*
 * Sends lot CSV files to the server and downloads a template for them. Each method describes one
 * request in a local Call, with verb, path and payload, then moves it into detail::send, whose
 * template argument names the type the answer is read as.
 */
#include "api/import_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/csv_lot_import_results.h"
#include "model/identifier_method.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<CsvLotImportResults>> ImportApi::validateLotsCsv(QString filePath) {
  detail::Call call("POST", QStringLiteral("/import/lots/csv/validate"));
  call.fileField(QStringLiteral("file"), filePath);
  return detail::send<CsvLotImportResults>(*client_, std::move(call));
}

// Same file field and answer type as validateLotsCsv; the path alone decides between the two.
QCoro::Task<ApiResponse<CsvLotImportResults>> ImportApi::importLotsCsv(QString filePath) {
  detail::Call call("POST", QStringLiteral("/import/lots/csv"));
  call.fileField(QStringLiteral("file"), filePath);
  return detail::send<CsvLotImportResults>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<QByteArray>> ImportApi::getLotImportTemplate(IdentifierMethod identifierMethod) {
  detail::Call call("GET", QStringLiteral("/import/lots/csv/template"));
  // bytes() accompanies the QByteArray answer type; if one changes, the other has to follow.
  call.query(QStringLiteral("identifier_method"), identifierMethod).bytes();
  return detail::send<QByteArray>(*client_, std::move(call));
}

}  // namespace veltrix::api
