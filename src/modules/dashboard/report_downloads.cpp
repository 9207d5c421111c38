/*
 * Downloads the lot stage and lot detail workbooks from two tiles, and opens the snapshot dialog
 * from a button beside the first. A press runs through runDownload, which marks the tile busy,
 * awaits the report and passes it to saveReport; that asks for a path, writes the file and reports
 * the outcome, which announceReportSave turns into a toast. The last two also serve the snapshot
 * dialog. The tiles have no common layout: placeTiles positions them by hand and adjusts the
 * widget's minimum height to their wrapped texts.
 */
#include "modules/dashboard/report_downloads.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "modules/dashboard/lot_stage_report_dialog.h"
#include "modules/dashboard/report_toasts.h"
#include "widgets/icons.h"
#include "widgets/save_file_chooser.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {

// Calls `done` with one of three outcomes: a path when the file was written, no path when none was
// chosen, or no path with `failed` set when writing threw ReportSaveError. The callback keeps its
// own copy of the bytes, because the callers' report is a coroutine local that ends soon after
// this call.
void saveReport(QWidget* owner, const ReportResponse& report, std::function<void(const ReportSave&)> done) {
  saveFileChooser().choose(
      owner, {.suggestedName = report.fileName, .filterLabel = kWorkbookFilterLabel, .extension = kWorkbookExtension},
      [bytes = report.bytes, done = std::move(done)](const std::optional<QString>& path) {
        ReportSave save{path};
        try {
          if (path) writeReport(*path, bytes);
        } catch (const ReportSaveError&) {
          save = {std::nullopt, true};
        }
        done(save);
      });
}

// A cancelled save has neither a failure nor a path, so it shows nothing.
void announceReportSave(QWidget* context, const ReportSave& save) {
  if (save.failed) showErrorToast(context, kReportSaveFailedText);
  else if (save.path) showSaveToast(context, *save.path);
}

namespace {

constexpr int kTileHeight = 56;
constexpr int kIconSize = 32;
constexpr int kItemGap = 8;
constexpr int kSnapshotCardWidth = 50;

}  // namespace

ReportTile::ReportTile(const QString& title, const QString& subtitle, QWidget* parent) : QPushButton(parent) {
  setObjectName(QStringLiteral("reportTile"));
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(title);
  setAccessibleDescription(subtitle);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 4, 12, 4);
  row->setSpacing(12);
  auto* icon = new QLabel(this);
  icon->setPixmap(excelIcon(kIconSize));
  row->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("reportTileTitle"));
  title_->setWordWrap(true);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  subtitle_ = new QLabel(subtitle, this);
  subtitle_->setObjectName(QStringLiteral("reportTileSubtitle"));
  subtitle_->setWordWrap(true);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  texts->addStretch(0);
  row->addLayout(texts, 1);
  downloadIcon_ = glyphLabel(glyphs::download, GlobalTheme::theme().primaryColor, 20, 0, this);
  spinner_ = new ProgressSpinner(16, 2, this);
  spinner_->hide();
  row->addWidget(downloadIcon_);
  row->addWidget(spinner_);
  // The labels cover most of the button; letting the mouse through makes a press on a text or icon
  // land on the button itself.
  for (QWidget* child : {static_cast<QWidget*>(icon), static_cast<QWidget*>(title_), static_cast<QWidget*>(subtitle_),
                         static_cast<QWidget*>(downloadIcon_), static_cast<QWidget*>(spinner_)}) {
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

// Wrapped texts need more height as the tile narrows: a layout that needs 48 px still gives 56,
// one that needs 72 gives 72.
int ReportTile::heightFor(int width) const { return std::max(kTileHeight, layout()->totalHeightForWidth(width)); }

// A focused tile stays enabled and can still be pressed during its download; runDownload turns
// such presses away through isDownloading.
void ReportTile::setDownloading(bool downloading) {
  downloading_ = downloading;
  // A tile with the keys keeps them (its presses wait for the download):
  // disabled, it would hand them on, and the save dialog that follows would
  // give them back there.
  setEnabled(!downloading || hasFocus());
  downloadIcon_->setVisible(!downloading);
  spinner_->setVisible(downloading);
  setStyleState(title_, "downloading", downloading);
}

ReportDownloads::ReportDownloads(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("reportDownloads"));
  stageTile_ = new ReportTile(QStringLiteral("Lot Stage Report"),
                              QStringLiteral("Export current stage counts by market and division"), this);
  snapshotButton_ = new QPushButton(this);
  snapshotButton_->setObjectName(QStringLiteral("snapshotButton"));
  snapshotButton_->setIcon(glyphIcon(glyphs::calendar, GlobalTheme::theme().primaryColor, 22));
  snapshotButton_->setIconSize(QSize(22, 22));
  snapshotButton_->setFixedSize(kSnapshotCardWidth, kTileHeight);
  snapshotButton_->setToolTip(QStringLiteral("Lot stage report of a snapshot"));
  snapshotButton_->setAccessibleName(QStringLiteral("Lot stage report of a snapshot"));
  detailTile_ =
      new ReportTile(QStringLiteral("Lot Detail Report"), QStringLiteral("Export lot details for active jobs"), this);
  // Room for two single-height rows, 2 * 56 + 8 = 120 px, until placeTiles has measured the texts.
  setMinimumHeight(2 * kTileHeight + kItemGap);
  // A tile whose texts change what they need (the look's fonts) is placed again.
  stageTile_->installEventFilter(this);
  detailTile_->installEventFilter(this);

  connect(stageTile_, &QPushButton::clicked, this, [this] { spawn(downloadStage()); });
  connect(detailTile_, &QPushButton::clicked, this, [this] { spawn(downloadDetail()); });
  connect(snapshotButton_, &QPushButton::clicked, this, [this] { spawn(showLotStageReportDialog(this)); });
}

// Follows the minimum height that placeTiles maintains, so the hint grows and shrinks with the
// wrapped texts.
QSize ReportDownloads::sizeHint() const { return QSize(0, minimumHeight()); }

void ReportDownloads::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeTiles();
}

bool ReportDownloads::eventFilter(QObject* watched, QEvent* event) {
  // Only watches: the event still goes on to the tile, whose own layout needs it.
  if (event->type() == QEvent::LayoutRequest) placeTiles();
  return QWidget::eventFilter(watched, event);
}

// At a width of 300 the stage tile gets 300 - 50 - 8 = 242 px and the button starts at 250. With
// row heights of 56 and 72 the detail tile starts at 64 and the widget needs 136 px.
void ReportDownloads::placeTiles() {
  // The stage row: its tile beside the snapshot button; the detail row under it.
  const int stageWidth = std::max(0, width() - kSnapshotCardWidth - kItemGap);
  const int stageHeight = stageTile_->heightFor(stageWidth);
  stageTile_->setGeometry(0, 0, stageWidth, stageHeight);
  snapshotButton_->move(stageWidth + kItemGap, 0);
  const int detailTop = stageHeight + kItemGap;
  const int detailHeight = detailTile_->heightFor(width());
  detailTile_->setGeometry(0, detailTop, width(), detailHeight);
  // Wrapped texts make the rows higher: the card grows, after this pass.
  const int needed = detailTop + detailHeight;
  // Ends the cycle: a new minimum height can resize the widget, which calls placeTiles again, and
  // that pass finds the height already right.
  if (needed == minimumHeight()) return;
  QMetaObject::invokeMethod(
      this, [this, needed] { setMinimumHeight(needed); }, Qt::QueuedConnection);
}

QCoro::Task<> ReportDownloads::downloadStage() {
  // The request sits in a lambda so that it starts only after runDownload has accepted the press.
  return runDownload(stageTile_, [] { return downloadLotStageReport(); });
}

QCoro::Task<> ReportDownloads::downloadDetail() {
  return runDownload(detailTile_, [] { return downloadLotDetailReport(); });
}

QCoro::Task<> ReportDownloads::runDownload(ReportTile* tile, Download download) {
  if (tile->isDownloading()) co_return;
  // Set before the first wait, so a second press already meets the guard above.
  tile->setDownloading(true);
  // The tile may be gone when the download ends: the result is then dropped.
  QPointer<ReportDownloads> self(this);
  QPointer<ReportTile> shownTile(tile);
  std::optional<ReportResponse> report;
  try {
    auto downloading = download();
    report = co_await std::move(downloading);
  } catch (...) {
    logFailure(logUi, "Report download failed", std::current_exception());
    if (self) showErrorToast(self, kReportDownloadFailedText);
  }
  // The tile is released after success and failure alike, and before the save dialog opens, so the
  // spinner covers the download only.
  if (shownTile) shownTile->setDownloading(false);
  // A failed download has already shown its toast in the handler above.
  if (!report || !self) co_return;
  saveReport(self, *report, [this](const ReportSave& save) { announceReportSave(this, save); });
}

}  // namespace veltrix
