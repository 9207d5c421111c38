#include "api/import_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/csv_lot_import_results.h"
#include "model/identifier_method.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<CsvLotImportResults>> ImportApi::validateLotsCsv(QString filePath) {
  detail::Call call("POST", QStringLiteral("/import/lots/csv/validate"));
  call.multipart({detail::filePart(call, QStringLiteral("file"), filePath)});
  auto sending = client_->fetch(call.take());
  co_return detail::decodeObject<CsvLotImportResults>(co_await std::move(sending));
}

QCoro::Task<ApiResponse<CsvLotImportResults>> ImportApi::importLotsCsv(QString filePath) {
  detail::Call call("POST", QStringLiteral("/import/lots/csv"));
  call.multipart({detail::filePart(call, QStringLiteral("file"), filePath)});
  auto sending = client_->fetch(call.take());
  co_return detail::decodeObject<CsvLotImportResults>(co_await std::move(sending));
}

QCoro::Task<ApiResponse<QByteArray>> ImportApi::getLotImportTemplate(IdentifierMethod identifierMethod) {
  detail::Call call("GET", QStringLiteral("/import/lots/csv/template"));
  call.query(QStringLiteral("identifier_method"), detail::queryEnum(identifierMethod));
  call.bytes();
  auto sending = client_->fetch(call.take());
  co_return detail::decodeBytes(co_await std::move(sending));
}

}  // namespace veltrix::api
