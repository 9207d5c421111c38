/*
 * Fetches report workbooks and the snapshot list through the located API, gives each workbook a
 * usable file name, writes it to disk and hands saved files to the desktop shell. The two download
 * functions differ only in the request and the fallback name; asReport awaits the answer for both
 * and pairs its body with the name from reportFileName. Saving is a separate step, taken by the
 * caller with the bytes it got.
 */
#include "modules/dashboard/reports_controller.h"

#include <QLoggingCategory>
#include <QSaveFile>

#include "api/api_response.h"
#include "api/reports_api.h"
#include "api/veltrix_api.h"
#include "core/logging.h"
#include "core/service_locator.h"
#include "platform/desktop_shell.h"
#include "widgets/save_file_chooser.h"

namespace veltrix {

namespace {

// Long enough for any name the service gives, short enough for every file system.
constexpr qsizetype kMaxNameLength = 180;

bool isRefusedCharacter(QChar c) {
  static const QString refused = QStringLiteral("<>:\"/\\|?*");
  return c.unicode() < 0x20 || c.unicode() == 0x7F || refused.contains(c);
}

// The fallback is taken by value, as this coroutine can go on after the function that called it
// has returned.
QCoro::Task<std::optional<ReportResponse>> asReport(QCoro::Task<api::ApiResponse<QByteArray>> request,
                                                    QString fallback) {
  const api::ApiResponse<QByteArray> answer = co_await std::move(request);
  if (!answer.data) co_return std::nullopt;
  co_return ReportResponse{reportFileName(answer.headers(), fallback), *answer.data};
}

}  // namespace

// For example, "../a:b.xlsx" loses the slash and the colon, giving "..ab.xlsx", then the leading
// dots, giving "ab.xlsx". Refused characters go first, since removing them can bring new dots or
// spaces to the ends.
QString reportFileName(const api::Headers& headers, const QString& fallback) {
  QString name;
  for (const QChar c : api::downloadFileName(headers, QString())) {
    if (!isRefusedCharacter(c)) name.append(c);
  }
  name = name.trimmed();
  while (name.startsWith(u'.')) name.remove(0, 1);
  while (name.endsWith(u'.') || name.endsWith(u' ')) name.chop(1);
  if (name.isEmpty()) return fallback;
  // Cut before the extension is settled, so a long name cannot lose it; the cut may leave a space
  // at the end, hence the second trim.
  if (name.size() > kMaxNameLength) {
    name.truncate(kMaxNameLength);
    name = name.trimmed();
  }
  return withExtension(name, kWorkbookExtension);
}

QCoro::Task<std::optional<ReportResponse>> downloadLotStageReport(std::optional<std::int64_t> lssHeaderId) {
  api::ReportsApi reports = locator().get<api::VeltrixApi>().getReportsApi();
  return asReport(reports.getLotStageReport(lssHeaderId), kLotStageReportFallbackName);
}

QCoro::Task<std::optional<ReportResponse>> downloadLotDetailReport() {
  api::ReportsApi reports = locator().get<api::VeltrixApi>().getReportsApi();
  return asReport(reports.getLotDetailReport(), kLotDetailReportFallbackName);
}

QCoro::Task<std::optional<std::vector<LotStageSnapshotHeader>>> lotStageSnapshotList() {
  api::ReportsApi reports = locator().get<api::VeltrixApi>().getReportsApi();
  auto reading = reports.getLotStageSnapshotList();
  const auto answer = co_await std::move(reading);
  if (!answer.data) co_return std::nullopt;
  co_return answer.data->items();
}

void writeReport(const QString& path, const QByteArray& bytes) {
  // Written aside and moved in place, so a failed write leaves no half file.
  QSaveFile file(path);
  // Stops at the first step that fails, a short write included. Without a commit QSaveFile drops
  // its temporary file, and a file already at the path stays as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    qCWarning(logUi).noquote() << "Saving a report to" << path << "failed:" << file.errorString();
    throw ReportSaveError("the report could not be written");
  }
}

void openReportFile(const QString& path) { locator().get<DesktopShell>().open(path); }

void openFileInFileManager(const QString& path) { locator().get<DesktopShell>().reveal(path); }

}  // namespace veltrix
