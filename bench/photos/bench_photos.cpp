// The photo pipeline: a 12 MP camera picture (4000 x 3000) to its staged
// 2160 px JPEG and 160 px WebP, one at a time as the note editor runs it;
// and a letter-size PDF page to its 1500 px PNG. Reports pictures per second.

#include "controllers/photo_pipeline.h"
#include "smoke_mode.h"
#include "support/test_support.h"

#include "support/photo_samples.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace veltrix {
namespace {

struct Workspace {
  QTemporaryDir dir;
  QString staging = dir.filePath(QStringLiteral(".staging"));
  Workspace() { QDir().mkpath(staging); }
  void emptyStaging() {
    QDir folder(staging);
    for (const auto& name : folder.entryList(QDir::Files)) folder.remove(name);
  }
};

void BM_Compress12MegapixelPhoto(benchmark::State& state) {
  Workspace work;
  const QString source = work.dir.filePath(QStringLiteral("camera.jpg"));
  // Upright in the file or sideways with an orientation tag.
  test::writeTestJpeg(source, {4000, 3000}, int(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(compressPhotoNow(source, work.staging));
    state.PauseTiming();
    work.emptyStaging();
    state.ResumeTiming();
  }
  state.counters["photos/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Compress12MegapixelPhoto)
    ->Arg(0)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(bench::briefWhenSmoke);

void BM_RenderPdfPage(benchmark::State& state) {
  Workspace work;
  const QString pdf = work.dir.filePath(QStringLiteral("plan.pdf"));
  test::writeTestPdf(pdf, {test::kLetterPoints});
  for (auto _ : state) {
    const QStringList pages = convertPdfPagesNow(pdf, work.staging);
    // A page that fails leaves none, and nothing worth timing.
    if (pages.isEmpty()) {
      state.SkipWithError("no page came out of the PDF");
      break;
    }
    state.PauseTiming();
    work.emptyStaging();
    state.ResumeTiming();
  }
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderPdfPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(bench::briefWhenSmoke);

}  // namespace
}  // namespace veltrix

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_LOGGING_RULES", "veltrix.sync.debug=false");
  QGuiApplication app(argc, argv);
  veltrix::test::findOptionalModuleInTheBuild();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
