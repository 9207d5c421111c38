// The pages' own parts follow a change of look while they are open, as the
// shared widgets do: their colours come from the one application sheet.

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

#include "../widgets/look_probes.h"
#include "modules/dashboard/dashboard_view.h"
#include "modules/dashboard/report_downloads.h"
#include "modules/dashboard/report_toasts.h"
#include "modules/import/import_controller.h"
#include "modules/import/import_view.h"
#include "modules/community/community_common.h"

namespace veltrix {
namespace {

using test::LookProbe;

ReportTile* reportTile(bool downloading) {
  auto* tile = new ReportTile(QStringLiteral("Lot Stage Report"), QStringLiteral("Stage counts"));
  tile->setDownloading(downloading);
  return tile;
}

QWidget* dashboardTile() { return new DashboardWidget(QStringLiteral("Reports"), new QLabel(QStringLiteral("-"))); }

// A window holding a toast that tells where a report was saved.
QWidget* savedToast() {
  auto* window = new QWidget;
  showSaveToast(window, QStringLiteral("/tmp/lot-stage-report.xlsx"));
  return window;
}

QWidget* importPage() { return new ImportView(std::make_shared<ImportController>()); }

QWidget* draggingOverImport() {
  auto controller = std::make_shared<ImportController>();
  auto* page = new ImportView(controller);
  controller->isDragging.set(true);
  return page;
}

const std::vector<LookProbe>& probes() {
  using R = QPalette::ColorRole;
  static const std::vector<LookProbe> list = {
      {"dashboard tile", dashboardTile, "", R::Window, "cardSection"},
      {"dashboard tile title", dashboardTile, "dashboardTileTitle", R::WindowText, "primary"},
      {"report tile", [] { return reportTile(false); }, "", R::Window, "reportTile"},
      {"report tile title", [] { return reportTile(false); }, "reportTileTitle", R::WindowText, "primary"},
      {"report tile title while downloading", [] { return reportTile(true); }, "reportTileTitle", R::WindowText,
       "disabled"},
      {"report tile subtitle", [] { return reportTile(false); }, "reportTileSubtitle", R::WindowText, "disabled"},
      {"snapshot report button", [] { return new ReportDownloads; }, "snapshotButton", R::Window, "reportTile"},
      {"saved report link", savedToast, "savedReportLink", R::ButtonText, "reportLink"},
      {"saved report hint", savedToast, "reportToastHint", R::WindowText, "hint"},
      {"import file card", importPage, "selectedFileCard", R::Window, "card"},
      {"import text button", importPage, "VALIDATE", R::ButtonText, "primary"},
      {"import drop area while dragging", draggingOverImport, "importDropArea", R::Window, "card"},
      {"filled button", [] { return filledButton(QStringLiteral("Open file...")); }, "", R::Button, "primary"},
      {"filled button text", [] { return filledButton(QStringLiteral("Open file...")); }, "", R::ButtonText,
       "onPrimary"},
      {"header add button", [] { return addButton(QStringLiteral("New Market")); }, "", R::Button, "primary"},
      {"outlined button", [] { return outlinedButton(QStringLiteral("Cancel")); }, "", R::ButtonText, "primary"},
  };
  return list;
}

class PageLooks : public ::testing::Test {
 protected:
  void TearDown() override { test::applyLook(ThemeMode::dark); }
};

TEST_F(PageLooks, PagePartsBuiltInOneLookFollowTheNext) { test::expectProbesFollowLooks(probes()); }

TEST_F(PageLooks, TheSlotsThePagePartsUseDifferBetweenTheLooks) { test::expectSlotsDifferBetweenLooks(probes(), {}); }

}  // namespace
}  // namespace veltrix
