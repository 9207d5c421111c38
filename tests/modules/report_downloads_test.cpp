// Report downloads over the stand-in service: file names, the tiles' busy
// flags, the save dialog, the toasts and the snapshot dialog.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/http_types.h"
#include "core/service_locator.h"
#include "modules/dashboard/lot_stage_report_dialog.h"
#include "modules/dashboard/report_downloads.h"
#include "modules/dashboard/report_toasts.h"
#include "modules/dashboard/reports_controller.h"
#include "platform/desktop_shell.h"
#include "support/accessibility_check.h"
#include "support/scripted_file_chooser.h"
#include "support/shell_test_support.h"
#include "support/user_input.h"
#include "widgets/save_file_chooser.h"
#include "widgets/small_controls.h"
#include "widgets/toast.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

using test::FakeResponse;
using test::waitUntil;

// Follows a report from a click on its tile to a file on disk. The request goes to scripted
// answers, the file name is derived from a response header, a scripted chooser supplies the place
// to save, and a toast reports the outcome. The snapshot dialog adds a step in front: it lists one
// suggestion per day and sends the chosen snapshot's id with the stage request. Two plain tests
// cover the name and grouping rules on their own. The rest share a fixture whose chooser and
// desktop shell record what they were asked to do.
TEST(ReportFileName, HeaderMadeSafeWithTheExtensionForced) {
  struct Case {
    // No value means the header is absent, which is a different case from a header that is present
    // but empty. Both must give the fallback.
    std::optional<QByteArray> header;
    QString expected;
  };
  const QString fallback = kLotDetailReportFallbackName;
  // Both slash and backslash end a folder part, so a path keeps just its last piece. Leading dots,
  // trailing dots and spaces, control characters and characters such as < or ? are dropped; if
  // nothing is left, the fallback is used. The extension is compared without case and appended
  // rather than swapped: REPORT.XLSX stays as it is, while report.csv becomes report.csv.xlsx.
  const Case cases[] = {
      {std::nullopt, fallback},
      {QByteArray(), fallback},
      {QByteArray("Lot Stage 2026-03-03.xlsx"), QStringLiteral("Lot Stage 2026-03-03.xlsx")},
      {QByteArray("REPORT.XLSX"), QStringLiteral("REPORT.XLSX")},
      {QByteArray("../../home/ann/.bashrc"), QStringLiteral("bashrc.xlsx")},
      {QByteArray("C:\\Windows\\evil.exe"), QStringLiteral("evil.exe.xlsx")},
      {QByteArray("a<b>:c|d?e*\"f.xlsx"), QStringLiteral("abcdef.xlsx")},
      {QByteArray("report.csv"), QStringLiteral("report.csv.xlsx")},
      {QByteArray("..."), fallback},
      {QByteArray("  \x01\x1f  "), fallback},
      {QByteArray("trailing. . "), QStringLiteral("trailing.xlsx")},
  };
  for (const Case& c : cases) {
    api::Headers headers;
    if (c.header) headers.add("x-veltrix-filename", *c.header);
    EXPECT_EQ(reportFileName(headers, fallback), c.expected) << (c.header ? c.header->toStdString() : "none");
  }
}

TEST(SnapshotSuggestions, GroupedByDayAndMatchedByEveryWord) {
  auto header = [](std::int64_t id, const char* tag, Timestamp at) {
    return LotStageSnapshotHeaderBuilder()
        .lssHeaderId(id)
        .tag(QString::fromUtf8(tag))
        .createdAt(at)
        .createdBy(1)
        .build();
  };
  // Snapshots 7 and 8 share March 3. The times are local, so the days come out the same in
  // whatever time zone the test runs.
  const std::vector<LotStageSnapshotHeader> snapshots = {
      header(7, "quarter close", Timestamp::local({2026, 3, 3, 9})),
      header(8, "afternoon", Timestamp::local({2026, 3, 3, 15})),
      header(9, "board meeting", Timestamp::local({2026, 3, 13, 10})),
      header(10, "weekly", Timestamp::local({2026, 4, 3, 10})),
  };
  // Reduces the suggestions to their header ids, in the order returned, so that both the matches
  // and their order are compared.
  auto ids = [&](const QString& text) {
    std::vector<std::int64_t> found;
    for (const auto& s : snapshotSuggestions(snapshots, text)) found.push_back(s.first.lssHeaderId());
    return found;
  };
  // Empty text keeps all three days. Snapshot 8 is missing because 7 already stands for March 3.
  EXPECT_EQ(ids(QString()), (std::vector<std::int64_t>{7, 9, 10}));
  // Words match anywhere in the text, so "3" is also found in "March 13" and brings in 9. April 3
  // has the 3 but not "march", and stays out.
  EXPECT_EQ(ids(QStringLiteral("march 3")), (std::vector<std::int64_t>{7, 9}));
  // Case is ignored and the doubled space adds no empty word. "March 3, 2026" does not contain
  // "13", which leaves 9.
  EXPECT_EQ(ids(QStringLiteral("MARCH  13")), (std::vector<std::int64_t>{9}));
  EXPECT_EQ(ids(QStringLiteral("board")), (std::vector<std::int64_t>{9}));
  // Only the first snapshot's tag stands for its day.
  EXPECT_TRUE(ids(QStringLiteral("afternoon")).empty());
  EXPECT_EQ(snapshotSuggestions(snapshots, QString()).front().date, QStringLiteral("March 3, 2026"));
}

class ReportDownloadsTest : public test::SessionTest {
 protected:
  // The recording shell and the scripted chooser are put in the locator before the tiles are built
  // and clicked, so no real save dialog or desktop program is involved. The window is given a size
  // and shown because the tests send it real mouse and key events.
  void SetUp() override {
    SessionTest::SetUp();
    startClient();
    shell = std::make_shared<RecordingDesktopShell>();
    locator().add<DesktopShell>(shell);
    chooser = std::make_shared<test::ScriptedSaveChooser>();
    locator().add<SaveFileChooser>(chooser);
    window = std::make_unique<QWidget>();
    window->resize(900, 700);
    tile = new ReportDownloads(window.get());
    tile->resize(400, 200);
    window->show();
  }
  // Toasts are deleted before the window they were shown over. Resetting the window also deletes
  // the tiles, which are its child.
  void TearDown() override {
    for (Toast* toast : openToasts()) delete toast;
    window.reset();
    SessionTest::TearDown();
  }
  // Joins all label texts, then all button texts, with a bar between them. Tests can then look for
  // a phrase without knowing whether it sits in a label or on the link.
  static QString toastText(Toast* toast) {
    QStringList texts;
    for (auto* label : toast->findChildren<QLabel*>()) texts << label->text();
    for (auto* button : toast->findChildren<QPushButton*>()) texts << button->text();
    return texts.join(u'|');
  }

  std::shared_ptr<RecordingDesktopShell> shell;
  std::shared_ptr<test::ScriptedSaveChooser> chooser;
  std::unique_ptr<QWidget> window;
  // Owned by the window through Qt's parent link, so it must not be deleted here or used after the
  // window is reset.
  ReportDownloads* tile = nullptr;
};

TEST_F(ReportDownloadsTest, DownloadSavesWhereConfirmedAndTheToastOpensOrRevealsIt) {
  service.on("GET", QStringLiteral("/reports/lot_detail"),
             FakeResponse::bytes("PK-detail").header("x-veltrix-filename", "../Lot Detail.xlsx"));
  // The chosen name differs from the suggested one, which shows that the file lands where the user
  // confirmed and not under the service's name.
  chooser->files = {tempFile(QStringLiteral("chosen.xlsx"))};
  QTest::mouseClick(tile->detailTile(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([] { return !openToasts().isEmpty(); }));
  ASSERT_EQ(chooser->asked.size(), 1);
  // The header said "../Lot Detail.xlsx"; the folder part must be gone before the name reaches the
  // save dialog.
  EXPECT_EQ(chooser->asked.first().suggestedName, QStringLiteral("Lot Detail.xlsx"));
  EXPECT_EQ(chooser->asked.first().filterLabel, QStringLiteral("Excel Workbook"));
  const QString saved = tempFile(QStringLiteral("chosen.xlsx"));
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("PK-detail"));
  // With the file saved, the tile must be ready for another download.
  EXPECT_FALSE(tile->detailTile()->isDownloading());
  EXPECT_TRUE(tile->detailTile()->isEnabled());

  Toast* toast = openToasts().first();
  EXPECT_TRUE(toastText(toast).contains(QStringLiteral("Saved")));
  QTest::mouseClick(toast->findChild<QPushButton*>(QStringLiteral("savedReportLink")), Qt::LeftButton);
  EXPECT_EQ(shell->opened, QStringList{saved});
  // Following the link also closes the toast.
  EXPECT_TRUE(openToasts().isEmpty());

  // The first toast is gone, so a second is shown directly for the same file to try its reveal
  // button.
  showSaveToast(window.get(), saved);
  QTest::mouseClick(openToasts().first()->findChild<QToolButton*>(QStringLiteral("revealReportButton")),
                    Qt::LeftButton);
  EXPECT_EQ(shell->revealed, QStringList{saved});
  EXPECT_TRUE(openToasts().isEmpty());
}

TEST_F(ReportDownloadsTest, SecondTapWhileDownloadingDoesNothingAndTheOtherTileRuns) {
  // The first report comes once both tiles were tapped.
  bool answer = false;
  service.on("GET", QStringLiteral("/reports/lot_stage"),
             FakeResponse::bytes("stage").when([&answer] { return answer; }));
  service.on("GET", QStringLiteral("/reports/lot_detail"), FakeResponse::bytes("detail"));
  chooser->files = {};  // cancelled: no toast
  QTest::mouseClick(tile->stageTile(), Qt::LeftButton);
  EXPECT_TRUE(tile->stageTile()->isDownloading());
  EXPECT_FALSE(tile->stageTile()->isEnabled());
  // Calling the method directly goes past the disabled tile, so this tests the method's own guard.
  // It must return while the first request is still held, or the task would not finish here.
  test::runTask(tile->downloadStage());  // ignored while the first runs
  QTest::mouseClick(tile->detailTile(), Qt::LeftButton);
  answer = true;
  ASSERT_TRUE(waitUntil([&] { return !tile->stageTile()->isDownloading() && !tile->detailTile()->isDownloading(); }));
  // Each download asks for a place to save on its own, so two questions are expected even though
  // both are cancelled.
  ASSERT_TRUE(waitUntil([&] { return chooser->asked.size() == 2; }));
  EXPECT_EQ(service.requestsTo(QStringLiteral("/reports/lot_stage")).size(), 1);
  // The plain stage report must not name a snapshot; that parameter belongs to the snapshot
  // dialog.
  EXPECT_FALSE(
      service.requestsTo(QStringLiteral("/reports/lot_stage")).first().hasQuery(QStringLiteral("lss_header_id")));
  EXPECT_EQ(service.requestsTo(QStringLiteral("/reports/lot_detail")).size(), 1);
  EXPECT_TRUE(openToasts().isEmpty());
}

// From the keyboard the tile keeps the keys while its report downloads
// (a second Space does nothing), so the save dialog that follows gives them
// back to it.
TEST_F(ReportDownloadsTest, ATileKeepsTheKeysWhileItsReportDownloads) {
  // Gives the focus somewhere else to go, so a tile that lost it would be noticed.
  auto* other = new QPushButton(QStringLiteral("Next"), window.get());
  other->move(0, 400);
  other->show();
  // The report comes once Space was pressed again.
  bool answer = false;
  service.on("GET", QStringLiteral("/reports/lot_detail"),
             FakeResponse::bytes("detail").when([&answer] { return answer; }));
  // The chooser keeps its question open, which lets the checks below look at the window while the
  // save dialog is still pending.
  chooser->hold = true;
  ASSERT_TRUE(test::showActive(window.get()));
  tile->detailTile()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(test::waitForFocus(tile->detailTile()));
  test::pressKey(Qt::Key_Space);
  EXPECT_TRUE(tile->detailTile()->isDownloading());
  EXPECT_EQ(QApplication::focusWidget(), tile->detailTile()) << test::describeFocus();
  test::pressKey(Qt::Key_Space);
  answer = true;
  ASSERT_TRUE(waitUntil([&] { return chooser->held.size() == 1; }));
  // The busy flag covers the transfer alone: it is already off while the user is still choosing
  // where to save.
  EXPECT_FALSE(tile->detailTile()->isDownloading());
  EXPECT_EQ(QApplication::focusWidget(), tile->detailTile()) << test::describeFocus();
  EXPECT_EQ(service.requestsTo(QStringLiteral("/reports/lot_detail")).size(), 1);
}

TEST_F(ReportDownloadsTest, FailuresShowFixedSentences) {
  // The body carries its own detail text, but the toast must show the fixed sentence. With nothing
  // to save, the chooser is not asked.
  service.on("GET", QStringLiteral("/reports/lot_stage"), FakeResponse::json(R"({"detail":"boom"})", 500));
  test::runTask(tile->downloadStage());
  ASSERT_EQ(openToasts().size(), 1);
  EXPECT_TRUE(toastText(openToasts().first()).contains(kReportDownloadFailedText));
  EXPECT_TRUE(tile->stageTile()->isEnabled());
  EXPECT_TRUE(chooser->asked.isEmpty());
  // Closed so that the next part starts with no toasts, and its check for none means something.
  openToasts().first()->close();

  // No body: nothing at all.
  service.on("GET", QStringLiteral("/reports/lot_stage"), FakeResponse::empty());
  test::runTask(tile->downloadStage());
  EXPECT_TRUE(openToasts().isEmpty());
  EXPECT_TRUE(chooser->asked.isEmpty());

  service.on("GET", QStringLiteral("/reports/lot_detail"), FakeResponse::bytes("detail"));
  // The folder does not exist. Saving must fail with its own sentence and must not create the
  // folder on the way.
  chooser->files = {tempFile(QStringLiteral("no such folder/report.xlsx"))};
  test::runTask(tile->downloadDetail());
  ASSERT_TRUE(waitUntil([] { return openToasts().size() == 1; }));
  EXPECT_TRUE(toastText(openToasts().first()).contains(kReportSaveFailedText));
  EXPECT_FALSE(QDir(tempFile(QStringLiteral("no such folder"))).exists());
}

TEST_F(ReportDownloadsTest, SnapshotDialogDownloadsTheChosenDay) {
  // Three snapshots on two days: 41 and 42 are both from March 3, so the list below is expected to
  // hold two entries, with 41 standing for that day.
  service.on(
      "GET", QStringLiteral("/reports/lot_stage/snapshot/list"),
      FakeResponse::json(R"([{"lss_header_id":41,"tag":"close","created_at":"2026-03-03T15:00:00Z","created_by":1},
                                    {"lss_header_id":42,"tag":"late","created_at":"2026-03-03T16:00:00Z","created_by":1},
                                    {"lss_header_id":43,"tag":"april","created_at":"2026-04-10T15:00:00Z","created_by":1}])"));
  service.on("GET", QStringLiteral("/reports/lot_stage"),
             FakeResponse::bytes("snap").header("x-veltrix-filename", "snapshot.xlsx"));
  chooser->files = {tempFile(QStringLiteral("snapshot.xlsx"))};
  QTest::mouseClick(tile->snapshotButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
  auto* panel = openDialogPanels().first()->findChild<LotStageReportPanel*>();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(waitUntil([&] { return panel->suggestionList()->count() == 2; }));
  // Nothing is chosen yet, so there is nothing to download.
  EXPECT_FALSE(panel->downloadButton()->isEnabled());
  EXPECT_THAT(test::controlsWithoutAccessibleName(openDialogPanels().first()), ::testing::IsEmpty());
  EXPECT_THAT(test::controlsWithoutAccessibleName(window.get()), ::testing::IsEmpty());

  QTest::keyClicks(panel->searchField(), QStringLiteral("zzz"));
  // Refreshing by hand brings the list up to date with the typed text at once, so the message can
  // be checked without waiting.
  panel->refreshSuggestions();
  EXPECT_EQ(panel->messageLabel()->text(), kNoSnapshotsText);
  panel->searchField()->clear();
  panel->refreshSuggestions();

  QListWidget* list = panel->suggestionList();
  // The item rectangle is in viewport coordinates, so the click has to go to the viewport and not
  // to the list itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  ASSERT_TRUE(panel->selectedHeader().has_value());
  EXPECT_EQ(panel->selectedHeader()->lssHeaderId(), 41);
  EXPECT_TRUE(panel->downloadButton()->isEnabled());
  // The chosen day takes the place of the search field. Visibility is asked relative to the panel,
  // so it does not depend on whether the windows around it are shown.
  EXPECT_FALSE(panel->searchField()->isVisibleTo(panel));

  // Removing the chip brings the field back and disables Download.
  QTest::mouseClick(panel->chipDeleteButton(), Qt::LeftButton);
  EXPECT_FALSE(panel->downloadButton()->isEnabled());
  EXPECT_TRUE(panel->searchField()->isVisibleTo(panel));
  // Removing the chip cleared the choice, so the built header with id 41 is used. It repeats the
  // first listed snapshot, and choosing it enables the download again.
  panel->choose(panel->selectedHeader().value_or(LotStageSnapshotHeaderBuilder()
                                                     .lssHeaderId(41)
                                                     .tag(QStringLiteral("close"))
                                                     .createdAt(Timestamp::parse("2026-03-03T15:00:00Z"))
                                                     .createdBy(1)
                                                     .build()));

  QTest::mouseClick(panel->downloadButton(), Qt::LeftButton);
  // Waits for both signs of success: the dialog closes itself and the toast about the saved file
  // appears.
  ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty() && !openToasts().isEmpty(); }));
  const auto requests = service.requestsTo(QStringLiteral("/reports/lot_stage"));
  ASSERT_EQ(requests.size(), 1);
  // The id of the chosen snapshot must travel with the stage request; without it this would be the
  // plain report.
  EXPECT_EQ(requests.first().queryValue(QStringLiteral("lss_header_id")), QStringLiteral("41"));
  EXPECT_TRUE(toastText(openToasts().first()).contains(QStringLiteral("snapshot.xlsx")));
}

// Covers the whole path without the mouse: Space opens the dialog, typing narrows the list, Down
// and Return choose a day, and a last Return downloads it. Each step relies on the focus having
// moved to the right control by itself.
TEST_F(ReportDownloadsTest, SnapshotDialogWorksFromTheKeyboardAlone) {
  service.on(
      "GET", QStringLiteral("/reports/lot_stage/snapshot/list"),
      FakeResponse::json(R"([{"lss_header_id":41,"tag":"close","created_at":"2026-03-03T15:00:00Z","created_by":1},
                                    {"lss_header_id":43,"tag":"april","created_at":"2026-04-10T15:00:00Z","created_by":1}])"));
  service.on("GET", QStringLiteral("/reports/lot_stage"),
             FakeResponse::bytes("snap").header("x-veltrix-filename", "snapshot.xlsx"));
  chooser->files = {tempFile(QStringLiteral("snapshot.xlsx"))};
  // Key events follow the focus, which a widget can hold only while its window is active.
  ASSERT_TRUE(test::showActive(window.get()));
  tile->snapshotButton()->setFocus();
  test::pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
  auto* panel = openDialogPanels().first()->findChild<LotStageReportPanel*>();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(waitUntil([&] { return panel->suggestionList()->count() == 2; }));
  // The list came after the dialog opened: the field it shows with takes the keys.
  ASSERT_TRUE(test::waitForFocus(panel->searchField())) << test::describeFocus();

  // "apr" fits the April day and not March 3, so one suggestion remains. The panel refreshes by
  // itself here, hence the wait.
  test::typeText(QStringLiteral("apr"));
  ASSERT_TRUE(waitUntil([&] { return panel->suggestionList()->count() == 1; }));
  // The keys go to the search field, from where Down has to reach the list so that Return can pick
  // the entry.
  test::pressKey(Qt::Key_Down);
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return panel->selectedHeader().has_value(); }));
  EXPECT_EQ(panel->selectedHeader()->lssHeaderId(), 43);
  // Choosing must move the focus to Download; otherwise the next Return would go elsewhere.
  ASSERT_TRUE(test::waitForFocus(panel->downloadButton())) << test::describeFocus();

  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
  const auto requests = service.requestsTo(QStringLiteral("/reports/lot_stage"));
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests.first().queryValue(QStringLiteral("lss_header_id")), QStringLiteral("43"));
}

TEST_F(ReportDownloadsTest, FailedSnapshotDownloadKeepsTheDialogOpen) {
  service.on(
      "GET", QStringLiteral("/reports/lot_stage/snapshot/list"),
      FakeResponse::json(R"([{"lss_header_id":5,"tag":"t","created_at":"2026-03-03T15:00:00Z","created_by":1}])"));
  service.on("GET", QStringLiteral("/reports/lot_stage"), FakeResponse::json("{}", 503));
  QTest::mouseClick(tile->snapshotButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
  auto* panel = openDialogPanels().first()->findChild<LotStageReportPanel*>();
  ASSERT_TRUE(waitUntil([&] { return panel->suggestionList()->count() == 1; }));
  // Runs a single snapshot through the grouping with empty text, which yields one suggestion. Its
  // header is the kind of value the panel takes when a list entry is picked.
  panel->choose(snapshotSuggestions({LotStageSnapshotHeaderBuilder()
                                         .lssHeaderId(5)
                                         .tag(QStringLiteral("t"))
                                         .createdAt(Timestamp::parse("2026-03-03T15:00:00Z"))
                                         .createdBy(1)
                                         .build()},
                                    QString())
                    .front()
                    .first);
  // Runs the download to its end, so the checks below see the state after the failure and not a
  // request in progress.
  test::runTask(panel->download());
  // The dialog stays with its choice and an enabled button, so the user can try again. No toast
  // appears, unlike a failed download from a tile.
  EXPECT_EQ(openDialogPanels().size(), 1);
  EXPECT_TRUE(panel->downloadButton()->isEnabled());
  EXPECT_TRUE(openToasts().isEmpty());
  EXPECT_TRUE(chooser->asked.isEmpty());
  dismissDialog(panel);
}

TEST_F(ReportDownloadsTest, UnreadableSnapshotListShowsTheError) {
  service.on("GET", QStringLiteral("/reports/lot_stage/snapshot/list"), FakeResponse::json("{}", 500));
  QTest::mouseClick(tile->snapshotButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([] { return !openDialogPanels().isEmpty(); }));
  auto* panel = openDialogPanels().first()->findChild<LotStageReportPanel*>();
  // Only the prefix is compared, which leaves the wording of the error itself free to change.
  ASSERT_TRUE(waitUntil([&] { return panel->messageLabel()->text().startsWith(QStringLiteral("Error: ")); }));
  // No list means no choice, so the download stays out of reach.
  EXPECT_FALSE(panel->downloadButton()->isEnabled());
  dismissDialog(panel);
}

}  // namespace
}  // namespace veltrix
