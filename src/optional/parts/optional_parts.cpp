/*
 * Passes each interface call of the module's root object on to the free function that does the
 * work, and keeps no state of its own.
 */
#include "optional/parts/optional_parts.h"

namespace veltrix {

std::unique_ptr<PdfFile> OptionalParts::open(const QString& path) { return openQtPdfFile(path); }

// Told apart from the overload above by type alone: a QString is a path, a QByteArray the archive
// itself.
std::unique_ptr<ZipArchive> OptionalParts::open(const QByteArray& archive) { return openQuaZipArchive(archive); }

QWidget* OptionalParts::makeChartView(const QString& accessibleName, QWidget* parent) {
  return makeQtChartView(accessibleName, parent);
}

void OptionalParts::showBars(QWidget* chartView, const BarChartData& data, const ChartLook& look) {
  showQtBarChart(chartView, data, look);
}

QObject* OptionalParts::start(const DirectoryFlowRequest& request, DirectoryFlowCalls calls, QObject* parent) {
  return startOAuthDirectoryFlow(request, std::move(calls), parent);
}

}  // namespace veltrix
