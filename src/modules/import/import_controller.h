#pragma once
// The CSV lot import page's state: the chosen file, the service's answer to
// a validation or an import (message, invalid rows or refusal), the lots an
// answer returns (stored locally), and the template downloads.
//
// It works over the services its page factory hands it (`OrgServices`). The
// file dialogs are replaceable so that tests can stand in for the user.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "model/identifier_method.h"
#include "model/lot_import_validation_error.h"
#include "modules/common/community_common.h"

namespace veltrix {

inline const QString kImportCenterStart =
    QStringLiteral("Drag & drop a CSV template file here,\nor click below to explore your local files.");
inline const QString kImportCenterReady =
    QStringLiteral("Click validate to check file for errors.\nClick import to validate and import file.");
inline const QString kTemplateFallbackName = QStringLiteral("lot-import-template.csv");

class ImportController {
 public:
  // Asks for a CSV file to open; empty when cancelled.
  std::function<QString()> openFileDialog;
  // Asks where to save a file, given the suggested name; empty when cancelled.
  std::function<QString(const QString&)> saveFileDialog;

  explicit ImportController(OrgServices services);
  ~ImportController() { *alive_ = false; }
  ImportController(const ImportController&) = delete;
  ImportController& operator=(const ImportController&) = delete;

  Observable<bool> isDragging{false};
  Observable<std::optional<QString>> selectedFile;
  Observable<QString> centerMessage{kImportCenterStart};
  Observable<QString> resultMessage{QString()};
  Observable<std::vector<LotImportValidationError>> validationErrors;
  Observable<bool> fileReady{false};
  Observable<bool> isProcessing{false};
  Observable<bool> importComplete{false};
  Observable<bool> isDownloading{false};

  void selectFile(const QString& path);
  void clearSelectedFile();
  void browseForFile();
  void attachFiles(const QList<QUrl>& urls);
  void dragEntered() { isDragging.set(true); }
  void dragExited() { isDragging.set(false); }
  QCoro::Task<> validateFile() { return processFile(true); }
  QCoro::Task<> importFile() { return processFile(false); }
  QCoro::Task<> processFile(bool validateOnly);
  QCoro::Task<> downloadTemplate(IdentifierMethod method);
  // Asks where to save and writes the bytes; false when cancelled or not written.
  bool saveTemplate(const QString& name, const QByteArray& bytes);

 private:
  // Changes with every choice or removal of the file; an answer for an
  // earlier choice is dropped.
  OrgServices services_;
  int selection_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace veltrix
