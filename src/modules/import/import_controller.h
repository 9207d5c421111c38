#pragma once
// The CSV lot import page's state: the chosen file, the service's answer to
// a validation or an import (message, invalid rows or refusal), the lots an
// answer returns (stored locally), and the template downloads.
//
// It works over the services its page factory hands it (`OrgServices`). It
// asks the user nothing itself: its view asks which file to open and where
// to save a template, and hands it the paths.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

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

// A downloaded import template: the name to suggest and its bytes.
struct ImportTemplate {
  QString name;
  QByteArray bytes;
};

class ImportController {
 public:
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
  void attachFiles(const QList<QUrl>& urls);
  void dragEntered() { isDragging.set(true); }
  void dragExited() { isDragging.set(false); }
  QCoro::Task<> validateFile() { return processFile(true); }
  QCoro::Task<> importFile() { return processFile(false); }
  QCoro::Task<> processFile(bool validateOnly);
  // The template of the method, under a safe name; nothing when the
  // download failed.
  QCoro::Task<std::optional<ImportTemplate>> downloadTemplate(IdentifierMethod method);
  // Writes a template where the user confirmed; false when not written.
  bool saveTemplate(const QString& path, const QByteArray& bytes);

 private:
  // Changes with every choice or removal of the file; an answer for an
  // earlier choice is dropped.
  OrgServices services_;
  int selection_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace veltrix
