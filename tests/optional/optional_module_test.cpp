// The optional module as the program finds it: every part loads from the
// program's folder and does its work on real files; with the module missing
// or broken, each part says so and what needs it carries on without it.

#include "optional/optional_module.h"

#include <QFile>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controllers/photo_pipeline.h"
#include "controllers/thumbnail_archive.h"
#include "optional/chart_maker.h"
#include "optional/directory_flow.h"
#include "optional/pdf_reader.h"
#include "optional/zip_reader.h"
#include "platform/desktop_shell.h"
#include "platform/directory_sign_in.h"
#include "support/photo_samples.h"
#include "support/sync_fixture.h"
#include "support/test_support.h"

namespace veltrix {
namespace {

using ::testing::HasSubstr;

class OptionalModuleTest : public test::TempDirTest {
 protected:
  void TearDown() override { test::findOptionalModuleInTheBuild(); }

  QString samplePdf(int pages) {
    const QString pdf = tempFile(QStringLiteral("sample.pdf"));
    test::writeTestPdf(pdf, std::vector<QSizeF>(std::size_t(pages), test::kLetterPoints));
    return pdf;
  }

  static DirectorySignInSettings usableSettings() {
    DirectorySignInSettings settings;
    settings.authorizationUrl = QUrl(QStringLiteral("https://login.example.invalid/authorize"));
    settings.tokenUrl = QUrl(QStringLiteral("https://login.example.invalid/token"));
    settings.clientId = QStringLiteral("client-123");
    settings.scope = QStringLiteral("client-123/.default");
    return settings;
  }
};

// Code is loaded from the installation's own folder only, never from one
// named when the program was built.
TEST_F(OptionalModuleTest, TheProgramLooksForItBesideItselfOnly) {
  EXPECT_EQ(OptionalModule::defaultFolders(), QStringList{QCoreApplication::applicationDirPath()});
}

TEST_F(OptionalModuleTest, EveryPartLoadsFromTheProgramsFolderAndWorks) {
  OptionalModule::lookIn({QStringLiteral(VELTRIX_PROGRAM_DIR)});
  auto* pdfs = OptionalModule::part<PdfReader>();
  ASSERT_NE(pdfs, nullptr) << OptionalModule::error().toStdString();
  EXPECT_EQ(OptionalModule::error(), QString());
  EXPECT_NE(OptionalModule::part<DirectoryFlow>(), nullptr);

  const auto pdf = pdfs->open(samplePdf(2));
  ASSERT_NE(pdf, nullptr);
  EXPECT_EQ(pdf->pageCount(), 2);
  EXPECT_EQ(pdf->pagePointSize(1).toSize(), test::kLetterPoints.toSize());
  EXPECT_FALSE(pdf->render(0, QSize(100, 129)).isNull());
  EXPECT_EQ(pdfs->open(tempFile(QStringLiteral("missing.pdf"))), nullptr);

  const auto entries =
      readThumbnailEntries(test::zipOf({{QStringLiteral("T1"), QByteArray("thumb")}}), {QStringLiteral("T1")});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].second, QByteArray("thumb"));

  auto* charts = OptionalModule::part<ChartMaker>();
  ASSERT_NE(charts, nullptr);
  QWidget window;
  QWidget* chart = charts->makeChartView(QStringLiteral("Weekly activity"), &window);
  EXPECT_TRUE(chart->inherits("QChartView"));
  EXPECT_EQ(chart->accessibleName(), QStringLiteral("Weekly activity"));
  charts->showBars(chart, {{QStringLiteral("Austin")}, {{QStringLiteral("Lots Updated"), {3}}}, 3},
                   {Qt::black, QPen()});
}

TEST_F(OptionalModuleTest, WithoutAWorkingModuleEachPartSaysItIsUnavailable) {
  struct Case {
    const char* name;
    QByteArray moduleFile;  // empty: no file at all
    const char* error;
  };
  const Case cases[] = {
      {"missing", {}, "is missing beside the program"},
      {"broken", "not a library", "could not be loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = tempFile(QString::fromLatin1(c.name));
    ASSERT_TRUE(QDir().mkpath(folder));
    if (!c.moduleFile.isEmpty()) {
      QFile file(QDir(folder).filePath(QStringLiteral("libveltrix_optional_parts.so")));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.moduleFile);
    }
    OptionalModule::lookIn({folder});
    EXPECT_EQ(OptionalModule::part<PdfReader>(), nullptr);
    EXPECT_EQ(OptionalModule::part<ZipReader>(), nullptr);
    EXPECT_EQ(OptionalModule::part<ChartMaker>(), nullptr);
    EXPECT_EQ(OptionalModule::part<DirectoryFlow>(), nullptr);
    EXPECT_THAT(OptionalModule::error().toStdString(), HasSubstr(c.error));

    // A dropped PDF gives no pages; the blocking form says why.
    const QString pdf = samplePdf(1);
    EXPECT_TRUE(test::runTask(getConvertedPdfPages(pdf, tempPath())).isEmpty());
    try {
      convertPdfPagesNow(pdf, tempPath());
      ADD_FAILURE() << "a PDF was read without the module";
    } catch (const PhotoPipelineError& error) {
      EXPECT_THAT(error.what(), HasSubstr("PDF files cannot be read"));
      EXPECT_EQ(error.reason(), PhotoFailure::unreadable);
    }

    // A thumbnail answer is refused as unreadable, before anything is written.
    EXPECT_THROW(
        readThumbnailEntries(test::zipOf({{QStringLiteral("T1"), QByteArray("thumb")}}), {QStringLiteral("T1")}),
        ThumbnailArchiveError);

    // A directory sign-in fails at once, as unavailable, without a browser.
    RecordingDesktopShell shell;
    OAuthDirectorySignIn directory(usableSettings(), shell);
    const DirectorySignInResult result = test::runTask(directory.signIn(QStringLiteral("ann@example.com")));
    EXPECT_EQ(result.outcome, DirectorySignInResult::Outcome::failed);
    EXPECT_TRUE(result.unavailable);
    EXPECT_TRUE(shell.browsed.empty());
    EXPECT_FALSE(directory.isRunning());
  }
}

}  // namespace
}  // namespace veltrix
