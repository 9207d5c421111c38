// The pages' own parts follow a change of look while they are open, as the
// shared widgets do: their colours come from the one application sheet.

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

#include "api/veltrix_api.h"
#include "controllers/attachment_service.h"
#include "controllers/glyph_codes.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "modules/common/admin_parts.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "modules/dashboard/dashboard_view.h"
#include "modules/dashboard/report_downloads.h"
#include "modules/dashboard/report_toasts.h"
#include "modules/import/import_controller.h"
#include "modules/import/import_view.h"
#include "modules/tasks/filter_chips.h"
#include "navigation/upload_popover.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"
#include "support/app_state_scope.h"
#include "support/layout_check.h"
#include "support/look_probes.h"
#include "support/test_support.h"
#include "widgets/style_sheet.h"

namespace veltrix {
namespace {

using test::LookProbe;

// A page names its own button, as the users page's "Add User".
QWidget* namedIconButton() {
  QPushButton* button = filledIconButton(QStringLiteral("Add User"), glyphs::plus);
  button->setObjectName(QStringLiteral("addUserButton"));
  return button;
}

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

// The import page's services, left alive to the end: the probes only look,
// so the database is never opened nor the service asked.
OrgServices idleImportServices() {
  static auto* db = new db::AppDb;
  static auto* api = new api::VeltrixApi(std::nullopt);
  static auto* online = new Observable<bool>(false);
  static auto* dispatcher = new OutgoingDispatcher(*db, *online);
  return {*db, *api, *dispatcher, getStorageInstance()};
}

QWidget* importPage() { return new ImportView(std::make_shared<ImportController>(idleImportServices())); }

QWidget* draggingOverImport() {
  auto controller = std::make_shared<ImportController>(idleImportServices());
  auto* page = new ImportView(controller);
  controller->isDragging.set(true);
  return page;
}

// The upload popover's counts, for the popover built next.
struct UploadCounts {
  const char* name;
  int queued;
  int retrying;
  bool pending;
};

// The store the popovers of these tests watch; left alive to the end, as
// popovers may still hold it.
AttachmentService& uploadStore(const UploadCounts& counts) {
  static auto* store = new AttachmentService;
  store->uploadQueuedCount.set(counts.queued);
  store->uploadRetryCount.set(counts.retrying);
  store->uploadsPending.set(counts.pending);
  return *store;
}

UploadPopover* uploadPopover(const UploadCounts& counts) { return new UploadPopover(uploadStore(counts)); }

const std::vector<LookProbe>& probes() {
  using R = QPalette::ColorRole;
  static const std::vector<LookProbe> list = {
      {"dashboard tile", dashboardTile, "", R::Window, "cardSection"},
      {"dashboard tile title", dashboardTile, "dashboardTileTitle", R::WindowText, "primary"},
      {"report tile", [] { return reportTile(false); }, "", R::Window, "reportTile"},
      {"report tile title", [] { return reportTile(false); }, "reportTileTitle", R::WindowText, "primary"},
      {"report tile title while downloading", [] { return reportTile(true); }, "reportTileTitle", R::WindowText,
       "disabled"},
      {"report tile subtitle", [] { return reportTile(false); }, "reportTileSubtitle", R::WindowText, "secondaryText"},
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
      {"named add button with an icon", namedIconButton, "", R::Button, "primary"},
      {"outlined button", [] { return outlinedButton(QStringLiteral("Cancel")); }, "", R::ButtonText, "primary"},
      {"upload popover",
       [] {
         return uploadPopover({"waiting", 0, 2, true});
       },
       "", R::Window, "card"},
      {"upload popover's retry line",
       [] {
         return uploadPopover({"waiting", 0, 2, true});
       },
       "uploadRetryLine", R::WindowText, "uploadRetry"},
  };
  return list;
}

class PageLooks : public ::testing::Test {
 protected:
  void TearDown() override { test::applyLook(ThemeMode::dark); }

  // Footers show whether the client is online.
  test::AppStateScope appState;
};

TEST_F(PageLooks, PagePartsBuiltInOneLookFollowTheNext) { test::expectProbesFollowLooks(probes()); }

TEST_F(PageLooks, TheSlotsThePagePartsUseDifferBetweenTheLooks) {
  // The retry line's grey is the same in both looks by design.
  test::expectSlotsDifferBetweenLooks(probes(), {"uploadRetry"});
}

// The tasks page's "Hide Completed" chip is drawn on the card's colour when
// off and filled with the primary colour when on, in both looks, its label
// standing out from either.
TEST_F(PageLooks, TheHideCompletedChipIsDrawnCheckedAndUncheckedInBothLooks) {
  struct Case {
    ThemeMode look;
    bool checked;
    const char* fill;
  };
  const Case cases[] = {
      {ThemeMode::light, false, "card"},
      {ThemeMode::light, true, "primary"},
      {ThemeMode::dark, false, "card"},
      {ThemeMode::dark, true, "primary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.look == ThemeMode::light ? "light" : "dark") +
                 (c.checked ? ", checked" : ", unchecked"));
    test::applyLook(c.look);
    std::unique_ptr<QPushButton> chip(choiceChip(QStringLiteral("Hide Completed"), c.checked, [](bool) {}));
    chip->resize(chip->sizeHint());
    const QImage drawn = chip->grab().toImage();
    const QColor fill = sheetColors().value(QString::fromUtf8(c.fill));
    // Inside the border, left of the label.
    EXPECT_EQ(drawn.pixelColor(6, drawn.height() / 2).rgb(), fill.rgb());
    // The label: some pixel across its middle line is far from the fill.
    int farthest = 0;
    for (int x = 0; x < drawn.width(); ++x) {
      const QColor pixel = drawn.pixelColor(x, drawn.height() / 2);
      farthest = std::max(farthest, std::abs(qGray(pixel.rgb()) - qGray(fill.rgb())));
    }
    EXPECT_GT(farthest, 100) << "the label is hard to tell from the fill";
  }
}

// Not a check: pictures of the upload popover in its states and both looks,
// for a person to compare. Run by hand under Xvfb:
//   VELTRIX_SHOTS_DIR=/tmp/shots veltrix_modules_tests --gtest_also_run_disabled_tests \
//     --gtest_filter='PageLooks.DISABLED_UploadPopoverShots'
TEST_F(PageLooks, DISABLED_UploadPopoverShots) {
  const QString folder = qEnvironmentVariable("VELTRIX_SHOTS_DIR", QDir::tempPath());
  QDir().mkpath(folder);
  const UploadCounts states[] = {{"uploading", 2, 0, true}, {"waiting", 0, 2, true}, {"complete", 0, 0, false}};
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    test::applyLook(mode);
    const QString look = mode == ThemeMode::light ? QStringLiteral("light") : QStringLiteral("dark");
    for (const UploadCounts& counts : states) {
      std::unique_ptr<UploadPopover> popover(uploadPopover(counts));
      popover->show();
      EXPECT_TRUE(test::settleForAPicture());
      // A busy bar moves with the clock: show it still.
      auto* bar = popover->findChild<QProgressBar*>();
      bar->setRange(0, 1);
      bar->setValue(1);
      popover->grab().save(QStringLiteral("%1/upload-%2-%3.png").arg(folder, QString::fromUtf8(counts.name), look));
    }
  }
  test::applyLook(ThemeMode::dark);
}

}  // namespace
}  // namespace veltrix
