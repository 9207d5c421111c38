#pragma once
// The report workbooks of the dashboard: listing the lot stage report's
// stored snapshots, downloading the workbooks from the service, naming them,
// saving them where the user confirms, and handing a saved file to the
// desktop.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include <qcoro/qcorotask.h>

#include "model/lot_stage_snapshot_header.h"

namespace veltrix {

namespace api {
class Headers;
}

inline const QString kLotStageReportFallbackName = QStringLiteral("lot-stage-report.xlsx");
inline const QString kLotDetailReportFallbackName = QStringLiteral("lot-detail-report.xlsx");
inline const QString kWorkbookExtension = QStringLiteral("xlsx");
inline const QString kWorkbookFilterLabel = QStringLiteral("Excel Workbook");

// One downloaded workbook.
struct ReportResponse {
  QString fileName;
  QByteArray bytes;
};

// A workbook could not be written where the user asked.
class ReportSaveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name to suggest for a download: the first "x-veltrix-filename" value
// made safe as a file name (no folders, no characters the platforms refuse,
// no leading dots), always ending in ".xlsx"; the fallback when nothing
// usable is left.
QString reportFileName(const api::Headers& headers, const QString& fallback);

// GET "/reports/lot_stage", of the snapshot when an id is given. Nothing when
// the answer has no body; a failed request raises the HTTP client's error.
QCoro::Task<std::optional<ReportResponse>> downloadLotStageReport(std::optional<std::int64_t> lssHeaderId = {});
// GET "/reports/lot_detail", as above.
QCoro::Task<std::optional<ReportResponse>> downloadLotDetailReport();
// The stored snapshots of the lot stage report, as the service lists them.
// Nothing when the answer has no body; a failed request raises the HTTP
// client's error.
QCoro::Task<std::optional<std::vector<LotStageSnapshotHeader>>> lotStageSnapshotList();

// Writes the workbook at `path` whole; ReportSaveError when writing fails.
void writeReport(const QString& path, const QByteArray& bytes);

// Opens a saved workbook with its default program.
void openReportFile(const QString& path);
// Shows a saved workbook selected in the file manager.
void openFileInFileManager(const QString& path);

}  // namespace veltrix
