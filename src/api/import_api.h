/*
 * Gives callers one object for checking a lot CSV, importing it and fetching a template, all
 * through a client they supply. Results arrive as tasks, and the object keeps no state between
 * calls.
 */
#pragma once
// Endpoints of CSV lot import.

#include "api/api_response.h"
#include "api/http_types.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrix {
// The fixed underlying type lets the enum be passed by value without its model header; it must
// match the type in the definition.
enum class IdentifierMethod : int;
class CsvLotImportResults;
}  // namespace veltrix

namespace veltrix::api {

class HttpClient;

class ImportApi {
 public:
  explicit ImportApi(HttpClient& client) : client_(&client) {}

  // POST "/import/lots/csv/validate"
  QCoro::Task<ApiResponse<CsvLotImportResults>> validateLotsCsv(QString filePath);
  // POST "/import/lots/csv"
  QCoro::Task<ApiResponse<CsvLotImportResults>> importLotsCsv(QString filePath);
  // GET "/import/lots/csv/template"
  QCoro::Task<ApiResponse<QByteArray>> getLotImportTemplate(IdentifierMethod identifierMethod);

 private:
  // Borrowed, not owned: the client must outlive the calls made through it.
  HttpClient* client_;
};

}  // namespace veltrix::api
