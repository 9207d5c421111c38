#pragma once
// The "Reports" tile of the dashboard: the lot stage report (current, or a
// stored snapshot through the "Lot Stage Report" dialog) and the lot detail
// report, each downloaded, saved where the user confirms and announced by a
// toast.

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "modules/dashboard/reports_controller.h"

class QLabel;

namespace veltrix {

// How saving a workbook ended: where it was written, nothing when the user
// cancelled, or `failed` when it could not be written there.
struct ReportSave {
  std::optional<QString> path;
  bool failed = false;
};

// Asks where to save the workbook (a dialog over `owner`, which goes with
// it) and writes it there whole; `done` then hears how it ended, unless
// `owner` is gone by then.
void saveReport(QWidget* owner, const ReportResponse& report, std::function<void(const ReportSave&)> done);
// Tells of a save in a toast over `context`: where the workbook is, or
// that it failed; nothing when the user cancelled.
void announceReportSave(QWidget* context, const ReportSave& save);

class ProgressSpinner;

// One report row, 56 px or, where its texts wrap, as high as they need:
// the workbook icon, title over subtitle, and a download icon, or a spinner
// while its download runs.
class ReportTile : public QPushButton {
  Q_OBJECT

 public:
  ReportTile(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
  void setDownloading(bool downloading);
  bool isDownloading() const { return downloading_; }
  // The tile's height at a width: one row, or what its wrapped texts need.
  int heightFor(int width) const;

 private:
  bool downloading_ = false;
  QLabel* title_;
  QLabel* subtitle_;
  QLabel* downloadIcon_;
  ProgressSpinner* spinner_;
};

class ReportDownloads : public QWidget {
  Q_OBJECT

 public:
  explicit ReportDownloads(QWidget* parent = nullptr);

  ReportTile* stageTile() const { return stageTile_; }
  ReportTile* detailTile() const { return detailTile_; }
  QPushButton* snapshotButton() const { return snapshotButton_; }

  // A tile's download: ignored while it runs; saves and announces the file.
  QCoro::Task<> downloadStage();
  QCoro::Task<> downloadDetail();

  QSize sizeHint() const override;

 protected:
  // The rows are placed by hand: each row is as high as its tile's texts
  // need at the width it gets, and the whole asks its card for that height.
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeTiles();
  using Download = std::function<QCoro::Task<std::optional<ReportResponse>>()>;
  QCoro::Task<> runDownload(ReportTile* tile, Download download);

  ReportTile* stageTile_;
  ReportTile* detailTile_;
  QPushButton* snapshotButton_;
};

}  // namespace veltrix
