/*
 * Moves a chosen CSV file through validation or import and publishes each stage in observables.
 * Choosing or clearing a file raises a selection counter, which a running request compares with
 * its own copy to recognise an outdated answer. A shared flag, cleared by the destructor, tells it
 * whether the controller still exists. Template downloads run separately, under their own busy
 * flag.
 */
#include "modules/import/import_controller.h"

#include <QDebug>
#include <QSaveFile>

#include "api/conversions.h"
#include "api/import_api.h"
#include "api/veltrix_api.h"
#include "core/failure_log.h"
#include "database/app_db.h"
#include "helpers/safe_file_name.h"
#include "model/csv_lot_import_results.h"

namespace veltrix {

ImportController::ImportController(OrgServices services) : services_(services) {}

// Clearing first drops the previous file's results and raises the counter. An empty path leaves
// fileReady false, which keeps processFile from starting.
void ImportController::selectFile(const QString& path) {
  clearSelectedFile();
  selectedFile.set(path);
  fileReady.set(!path.isEmpty());
  centerMessage.set(kImportCenterReady);
}

// A request still out is not cancelled and isProcessing stays set; the raised counter only makes
// its answer count as outdated.
void ImportController::clearSelectedFile() {
  ++selection_;
  selectedFile.set(std::nullopt);
  centerMessage.set(kImportCenterStart);
  resultMessage.set(QString());
  validationErrors.set({});
  importComplete.set(false);
}

// Takes the first local file and ignores the rest: a web link, a.csv and b.csv dropped together
// select a.csv.
void ImportController::attachFiles(const QList<QUrl>& urls) {
  isDragging.set(false);
  for (const QUrl& url : urls) {
    if (url.isLocalFile()) {
      selectFile(url.toLocalFile());
      return;
    }
  }
}

QCoro::Task<> ImportController::processFile(bool validateOnly) {
  const auto file = selectedFile.get();
  if (!file || !fileReady.get() || isProcessing.get()) co_return;
  // If this is 3 and the user picks another file, selection_ becomes 4 and the answer is dropped.
  const int selection = selection_;
  // The page may be left while the file is out: the answer then changes
  // nothing here (the lots the service took come with the next sync).
  const auto alive = alive_;
  // Set before the first suspension, so a second call returns at the guard above.
  isProcessing.set(true);
  const QString path = *file;
  std::optional<CsvLotImportResults> answer;
  bool failed = false;
  try {
    auto api = services_.api.getImportApi();
    auto sending = validateOnly ? api.validateLotsCsv(path) : api.importLotsCsv(path);
    answer = (co_await std::move(sending)).data;
    // Members may be gone after a suspension, so the local copy of the flag is checked before any
    // is touched.
    if (!*alive) co_return;
    const auto returned = answer ? answer->jobSites() : std::nullopt;
    if (answer && answer->success() && returned && !returned->empty() && selection == selection_) {
      std::vector<db::JobSiteCompanion> lots;
      for (const auto& lot : *returned) lots.push_back(api::toCompanion(lot));
      // One batch writes all returned lots together, updating those already stored.
      db::Batch batch;
      services_.db.jobSite().insertAllOnConflictUpdateIn(batch, std::move(lots));
      auto writing = services_.db.batch(std::move(batch));
      co_await std::move(writing);
    }
  } catch (const std::exception& e) {
    if (!*alive) co_return;
    logFailureUnlessRefused(logCommunityPages, validateOnly ? "Lot file validation failed" : "Lot import failed",
                            std::current_exception());
    failed = true;
  }
  if (!*alive) co_return;
  // Comes before the selection check, so that an outdated answer still ends the busy state.
  isProcessing.set(false);
  // The user chose another file, or none, while the answer was out.
  if (selection != selection_) co_return;
  validationErrors.set({});
  resultMessage.set(QString());
  if (failed) {
    resultMessage.set(validateOnly ? QStringLiteral("Failed to validate file.")
                                   : QStringLiteral("Failed to import file."));
    co_return;
  }
  if (!answer) co_return;
  // Success replaces the centre message, and only an import marks completion. A refusal shows its
  // invalid rows if it lists any, otherwise its message.
  if (answer->success()) {
    centerMessage.set(answer->message().value_or(QStringLiteral("Success")));
    if (!validateOnly) importComplete.set(true);
  } else if (const auto errors = answer->validationErrors(); errors && !errors->empty()) {
    validationErrors.set(std::vector<LotImportValidationError>(errors->begin(), errors->end()));
  } else {
    resultMessage.set(answer->message().value_or(QString()));
  }
}

QCoro::Task<std::optional<ImportTemplate>> ImportController::downloadTemplate(IdentifierMethod method) {
  if (isDownloading.get()) co_return std::nullopt;
  isDownloading.set(true);
  std::optional<ImportTemplate> downloaded;
  try {
    auto fetching = services_.api.getImportApi().getLotImportTemplate(method);
    const auto answer = co_await std::move(fetching);
    const auto header = answer.header("x-veltrix-filename");
    // The service's suggested name goes through the safe-name helper before it is offered; a
    // missing header passes as an empty string.
    const QString name = safeSuggestedFileName(header ? QString::fromUtf8(*header) : QString(), QStringLiteral("csv"),
                                               kTemplateFallbackName);
    if (answer.data) downloaded = ImportTemplate{name, *answer.data};
  } catch (const std::exception& e) {
    logFailure(logCommunityPages, "Template download failed", std::current_exception());
  }
  // The save dialog is not waited for: the progress circle stops now.
  isDownloading.set(false);
  co_return downloaded;
}

bool ImportController::saveTemplate(const QString& path, const QByteArray& bytes) {
  if (path.isEmpty()) return false;
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
  // short write leaves an existing file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    qCWarning(logCommunityPages) << "Template could not be written: file error" << file.error();
    return false;
  }
  return true;
}

}  // namespace veltrix
