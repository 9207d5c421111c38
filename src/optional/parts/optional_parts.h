#pragma once
// The root object of the optional module: every part of it, each over the
// one library it needs (Qt Pdf, QuaZip, Qt Charts, Qt Network
// Authorization). The module links no layer of the program, so it holds no
// second copy of the program's state; all it needs comes through the calls.

#include <QObject>

#include "optional/chart_maker.h"
#include "optional/directory_flow.h"
#include "optional/pdf_reader.h"
#include "optional/zip_reader.h"

namespace veltrix {

class OptionalParts final : public QObject,
                            public PdfReader,
                            public ZipReader,
                            public ChartMaker,
                            public DirectoryFlow {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.veltrix.OptionalParts/1")
  Q_INTERFACES(veltrix::PdfReader veltrix::ZipReader veltrix::ChartMaker veltrix::DirectoryFlow)

 public:
  std::unique_ptr<PdfFile> open(const QString& path) override;
  std::unique_ptr<ZipArchive> open(const QByteArray& archive) override;
  QWidget* makeChartView(const QString& accessibleName, QWidget* parent) override;
  void showBars(QWidget* chartView, const BarChartData& data, const ChartLook& look) override;
  QObject* start(const DirectoryFlowRequest& request, DirectoryFlowCalls calls, QObject* parent) override;
};

// Each part, in a file of its own.
std::unique_ptr<PdfFile> openQtPdfFile(const QString& path);
std::unique_ptr<ZipArchive> openQuaZipArchive(const QByteArray& archive);
QWidget* makeQtChartView(const QString& accessibleName, QWidget* parent);
void showQtBarChart(QWidget* chartView, const BarChartData& data, const ChartLook& look);
QObject* startOAuthDirectoryFlow(const DirectoryFlowRequest& request, DirectoryFlowCalls calls, QObject* parent);

}  // namespace veltrix
