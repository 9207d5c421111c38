#pragma once
// The "Lot Stage Report" dialog: choose a stored snapshot by its date (or
// a word of its tag), then download, save and announce its workbook.

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "model/lot_stage_snapshot_header.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace veltrix {

class BusyButton;
class ProgressSpinner;

inline const QString kNoSnapshotsText = QStringLiteral("No snapshots were found.");

// A snapshot's date as the dialog shows it: local time, "MMMM d, yyyy".
QString formatDateTime(const Timestamp& time);

// The snapshots of one day, standing for the first of them in list order.
struct SnapshotSuggestion {
  QString date;
  LotStageSnapshotHeader first;
};

// The days offered for a typed text: grouped by date in the order of their
// first snapshot; a day is offered when every lower-cased word of the text
// is in its date or in the tag of its first snapshot. Empty text: every day.
std::vector<SnapshotSuggestion> snapshotSuggestions(const std::vector<LotStageSnapshotHeader>& snapshots,
                                                    const QString& text);

// The dialog's body and its actions; it reads the snapshot list once.
class LotStageReportPanel : public QWidget {
  Q_OBJECT

 public:
  explicit LotStageReportPanel(QWidget* parent = nullptr);

  QLineEdit* searchField() const { return search_; }
  QListWidget* suggestionList() const { return suggestions_; }
  QLabel* messageLabel() const { return message_; }
  QPushButton* chipDeleteButton() const { return chipDelete_; }
  QWidget* actions() const { return actions_; }
  BusyButton* downloadButton() const { return download_; }
  QPushButton* cancelButton() const { return cancel_; }
  const std::optional<LotStageSnapshotHeader>& selectedHeader() const { return selected_; }

  QCoro::Task<> loadSnapshots();
  // Filters the suggestions now, as the 300 ms pause after typing does.
  void refreshSuggestions();
  void choose(const std::optional<LotStageSnapshotHeader>& header);
  QCoro::Task<> download();

 protected:
  // Down in the field steps into the suggestions, as in every type-ahead.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildBody();
  void buildActions();
  void refreshState();

  std::optional<std::vector<LotStageSnapshotHeader>> snapshots_;
  std::vector<SnapshotSuggestion> shown_;
  std::optional<LotStageSnapshotHeader> selected_;
  bool loading_ = true;
  bool downloading_ = false;
  QString loadError_;

  ProgressSpinner* spinner_;
  QWidget* searchBox_;
  QLineEdit* search_;
  QListWidget* suggestions_;
  QLabel* message_;
  QWidget* chipRow_;
  QLabel* chipText_;
  QPushButton* chipDelete_;
  QTimer* debounce_;
  QWidget* actions_;
  QPushButton* cancel_;
  BusyButton* download_;
};

// Opens the dialog over the window of `context`; completes when it closed.
QCoro::Task<> showLotStageReportDialog(QWidget* context);

}  // namespace veltrix
