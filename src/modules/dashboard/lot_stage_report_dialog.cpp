/*
 * Runs the modal in which a stored snapshot is picked and its workbook downloaded. The panel's
 * members hold the state, and refreshState turns them into what is visible and enabled, so a
 * method that changes one calls it, directly or through refreshSuggestions. Reading the list opens
 * the type-ahead field, picking a day swaps the field for a chip, and the chip's delete button
 * swaps it back. The download then goes to saveReport, which the dashboard's report tiles use too.
 * The load and download coroutines hold a QPointer to the panel, since it may be deleted while
 * they wait.
 */
#include "modules/dashboard/lot_stage_report_dialog.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "model/wire.h"
#include "modules/dashboard/report_downloads.h"
#include "modules/dashboard/reports_controller.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {

namespace {

constexpr int kDialogWidth = 400;
constexpr int kFieldHeight = 50;
constexpr int kMaxSuggestionHeight = 364;
constexpr int kSuggestionDelayMs = 300;

}  // namespace

QString formatDateTime(const Timestamp& time) {
  // Only the local date is kept, so the result also serves as the key by which snapshotSuggestions
  // groups. Month names follow the default QLocale, and typed words have to match them in that
  // language.
  return QLocale().toString(time.toLocal().toQDateTime().date(), QStringLiteral("MMMM d, yyyy"));
}

// Folds the snapshots into days first and filters the days second, so a typed text never changes
// which snapshot stands for a day. With English month names, snapshots of March 3, March 3 and
// March 1, 2024 give two days; "mar 3" finds both words in "march 3, 2024" but no "3" in "march 1,
// 2024", so, tags aside, one day is offered.
std::vector<SnapshotSuggestion> snapshotSuggestions(const std::vector<LotStageSnapshotHeader>& snapshots,
                                                    const QString& text) {
  std::vector<SnapshotSuggestion> days;
  for (const auto& snapshot : snapshots) {
    const QString date = formatDateTime(snapshot.createdAt());
    // A later snapshot with the same date text is dropped here, so its tag is not searched and it
    // cannot be picked.
    const bool known = std::any_of(days.begin(), days.end(), [&date](const auto& day) { return day.date == date; });
    if (!known) days.push_back({date, snapshot});
  }
  // Skipping empty parts keeps stray spaces from counting as words. A blank text leaves no words,
  // and all_of over none is true. Words match as substrings, so "3" finds the 13th as well.
  const QStringList words = text.toLower().split(u' ', Qt::SkipEmptyParts);
  std::vector<SnapshotSuggestion> offered;
  for (const auto& day : days) {
    const QString haystack = day.date.toLower() + u' ' + day.first.tag().toLower();
    const bool matches =
        std::all_of(words.begin(), words.end(), [&haystack](const QString& word) { return haystack.contains(word); });
    if (matches) offered.push_back(day);
  }
  return offered;
}

LotStageReportPanel::LotStageReportPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("lotStageReportPanel"));
  buildBody();
  buildActions();
  // Comes last because it touches widgets from both build steps, the download button included.
  refreshState();
}

void LotStageReportPanel::buildBody() {
  const ThemeData& theme = GlobalTheme::theme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 8);
  column->setSpacing(8);

  spinner_ = new ProgressSpinner(24, 3, this);
  column->addWidget(spinner_, 0, Qt::AlignCenter);

  searchBox_ = new QWidget(this);
  auto* searchColumn = new QVBoxLayout(searchBox_);
  searchColumn->setContentsMargins(0, 0, 0, 0);
  searchColumn->setSpacing(4);
  search_ = new QLineEdit(searchBox_);
  search_->setObjectName(QStringLiteral("snapshotSearch"));
  search_->setPlaceholderText(QStringLiteral("Search..."));
  search_->setAccessibleName(QStringLiteral("Snapshot"));
  search_->setFixedHeight(kFieldHeight);
  QAction* searchIcon =
      search_->addAction(glyphIcon(glyphs::search, QColor(Qt::gray), 18), QLineEdit::TrailingPosition);
  searchIcon->setText(QStringLiteral("Search snapshots"));
  searchColumn->addWidget(search_);
  search_->installEventFilter(this);
  suggestions_ = new QListWidget(searchBox_);
  suggestions_->setObjectName(QStringLiteral("snapshotSuggestions"));
  suggestions_->setAccessibleName(QStringLiteral("Snapshots"));
  suggestions_->setMaximumHeight(kMaxSuggestionHeight);
  keepItemFocusWithView(suggestions_);
  searchColumn->addWidget(suggestions_);
  column->addWidget(searchBox_);

  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("snapshotMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  column->addWidget(message_);

  chipRow_ = new QWidget(this);
  auto* chip = new QHBoxLayout(chipRow_);
  chip->setContentsMargins(0, 0, 0, 0);
  chip->setSpacing(16);
  chip->addWidget(new QLabel(QStringLiteral("Lot Stage Report"), chipRow_));
  auto* chipFrame = new QFrame(chipRow_);
  chipFrame->setObjectName(QStringLiteral("snapshotChip"));
  auto* chipInner = new QHBoxLayout(chipFrame);
  chipInner->setContentsMargins(10, 2, 4, 2);
  chipText_ = new QLabel(chipFrame);
  chipInner->addWidget(chipText_);
  chipDelete_ = new QPushButton(chipFrame);
  chipDelete_->setObjectName(QStringLiteral("snapshotChipDelete"));
  chipDelete_->setFlat(true);
  chipDelete_->setIcon(glyphIcon(glyphs::close, theme.iconColor, 12));
  chipDelete_->setFixedSize(20, 20);
  chipDelete_->setToolTip(QStringLiteral("Remove snapshot"));
  chipDelete_->setAccessibleName(QStringLiteral("Remove snapshot"));
  chipInner->addWidget(chipDelete_);
  chip->addWidget(chipFrame);
  chip->addStretch(1);
  column->addWidget(chipRow_);

  // Each edit restarts the timer: three letters typed 100 ms apart filter once, 300 ms after the
  // third. textEdited reports only the user's edits, so the clear() in choose does not start it.
  debounce_ = new QTimer(this);
  debounce_->setSingleShot(true);
  debounce_->setInterval(kSuggestionDelayMs);
  connect(search_, &QLineEdit::textEdited, debounce_, qOverload<>(&QTimer::start));
  connect(debounce_, &QTimer::timeout, this, &LotStageReportPanel::refreshSuggestions);
  // A row number is an index into shown_, because refreshSuggestions fills both in the same order;
  // changing one without the other would pick the wrong snapshot.
  connect(suggestions_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    const int index = suggestions_->row(item);
    if (index >= 0 && index < static_cast<int>(shown_.size())) choose(shown_[index].first);
  });
  connect(suggestions_, &QListWidget::itemClicked, suggestions_, &QListWidget::itemActivated);
  connect(chipDelete_, &QPushButton::clicked, this, [this] { choose(std::nullopt); });
}

void LotStageReportPanel::buildActions() {
  // Made without a parent or a place in the column: showLotStageReportDialog hands it to the modal
  // separately from the body.
  actions_ = new QWidget;
  actions_->setObjectName(QStringLiteral("lotStageReportActions"));
  auto* row = new QHBoxLayout(actions_);
  row->setContentsMargins(0, 0, 0, 0);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), actions_);
  cancel_->setObjectName(QStringLiteral("outlinedButton"));
  cancel_->setAccessibleName(QStringLiteral("Cancel"));
  download_ = new BusyButton(QStringLiteral("Download"), {}, 20, actions_);
  download_->setObjectName(QStringLiteral("filledButton"));
  download_->setAccessibleName(QStringLiteral("Download"));
  download_->setDefault(true);
  row->addWidget(cancel_);
  row->addStretch(1);
  row->addWidget(download_);
  connect(cancel_, &QPushButton::clicked, this, [this] { dismissDialog(this); });
  connect(download_, &QPushButton::clicked, this, [this] { spawn(download()); });
}

QCoro::Task<> LotStageReportPanel::loadSnapshots() {
  QPointer<LotStageReportPanel> self(this);
  std::optional<std::vector<LotStageSnapshotHeader>> loaded;
  QString failure;
  try {
    auto reading = lotStageSnapshotList();
    loaded = co_await std::move(reading);
  } catch (...) {
    logFailure(logUi, "Reading the snapshot list failed", std::current_exception());
    failure = QStringLiteral("The snapshot list could not be read.");
  }
  if (!self) co_return;
  // These three are set before refreshSuggestions, whose closing refreshState reads them. The
  // focus test below in turn needs the field to be showing already.
  loading_ = false;
  // Stays empty after a failure, which differs from a list that was read and has no entries: the
  // first shows the error, the second kNoSnapshotsText.
  snapshots_ = std::move(loaded);
  loadError_ = failure;
  refreshSuggestions();
  // The dialog opened while the field was hidden, so its focus went to Cancel;
  // the field that now shows is what the user came to type in.
  QWidget* focus = QApplication::focusWidget();
  // A widget the user moved to in the meantime keeps the focus.
  if (searchBox_->isVisible() && (!focus || focus == cancel_)) search_->setFocus(Qt::OtherFocusReason);
}

bool LotStageReportPanel::eventFilter(QObject* watched, QEvent* event) {
  // Without a row to step into, the key goes on to the field. Otherwise it is consumed, and
  // further arrow keys start from the first day.
  if (watched == search_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && suggestions_->isVisible() && suggestions_->count() > 0) {
    suggestions_->setCurrentRow(0);
    suggestions_->setFocus(Qt::TabFocusReason);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void LotStageReportPanel::refreshSuggestions() {
  shown_ = snapshots_ ? snapshotSuggestions(*snapshots_, search_->text()) : std::vector<SnapshotSuggestion>{};
  suggestions_->clear();
  for (const auto& day : shown_) suggestions_->addItem(day.date);
  refreshState();
}

// An empty header undoes the choice. The focus moves after the refresh, because until then the
// download button is disabled, or the field hidden.
void LotStageReportPanel::choose(const std::optional<LotStageSnapshotHeader>& header) {
  selected_ = header;
  // Without this, removing the chip later would bring back the old filter instead of the full list
  // of days.
  if (header) search_->clear();
  refreshSuggestions();
  // The field goes with a choice: the keys go on to what comes next.
  if (header) download_->setFocus(Qt::OtherFocusReason);
  else search_->setFocus();
}

void LotStageReportPanel::refreshState() {
  spinner_->setVisible(loading_);
  const bool chosen = selected_.has_value();
  chipRow_->setVisible(chosen);
  if (chosen) {
    chipText_->setText(formatDateTime(selected_->createdAt()));
    const QString remove = QStringLiteral("Remove snapshot %1").arg(chipText_->text());
    chipDelete_->setToolTip(remove);
    chipDelete_->setAccessibleName(remove);
  }
  searchBox_->setVisible(!loading_ && loadError_.isEmpty() && !chosen);
  suggestions_->setVisible(!shown_.empty());
  QString message;
  // An error outranks the other text, which appears both for an empty list and for a typed text
  // that matches no day.
  if (!loadError_.isEmpty()) message = QStringLiteral("Error: ") + loadError_;
  else if (!loading_ && !chosen && snapshots_ && shown_.empty()) message = kNoSnapshotsText;
  message_->setText(message);
  message_->setVisible(!message.isEmpty());
  download_->setEnabled(chosen && !downloading_);
  download_->setBusy(downloading_);
}

QCoro::Task<> LotStageReportPanel::download() {
  // The button is disabled in both cases, but this method is public and so checks for itself.
  if (!selected_ || downloading_) co_return;
  QPointer<LotStageReportPanel> self(this);
  QPointer<QWidget> shownIn(window());
  downloading_ = true;
  refreshState();
  std::optional<ReportResponse> report;
  try {
    auto downloading = downloadLotStageReport(selected_->lssHeaderId());
    report = co_await std::move(downloading);
  } catch (...) {
    // The dialog stays open; the user may try again.
    logFailure(logUi, "Snapshot report download failed", std::current_exception());
  }
  if (!self) co_return;
  // Reset after success and failure alike; left set, it would make every later press return at the
  // guard above.
  downloading_ = false;
  refreshState();
  if (!report) co_return;
  // The dialog closes once the save dialog over it has; the toast then
  // stands over the window.
  saveReport(this, *report, [this, shownIn](const ReportSave& save) {
    // Also reached when the save was cancelled or the writing failed, so the dialog closes then
    // too, unlike after a failed download.
    dismissDialog(this);
    if (shownIn) announceReportSave(shownIn, save);
  });
}

QCoro::Task<> showLotStageReportDialog(QWidget* context) {
  auto* panel = new LotStageReportPanel;
  // Reading starts before the modal opens; the panel shows its spinner until the answer is in.
  spawn(panel->loadSnapshots());
  DynamicModal dialog(context, QStringLiteral("Lot Stage Report"), panel, panel->actions(), kDialogWidth, 0);
  auto showing = dialog.customModal();
  co_await std::move(showing);
}

}  // namespace veltrix
