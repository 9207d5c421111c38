#pragma once
// The plain baseline a list page is compared with: a QTableView over a plain
// QAbstractTableModel whose cells are the QVariants of one select, read with
// the SQLite C API from the same file on a thread of its own and handed to
// the UI thread whole. Nothing is grouped, sorted or drawn by hand: what the
// page costs beyond this is the page's own work. It scrolls by pixels, as
// the pages do.

#include <QAbstractTableModel>
#include <QSize>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <memory>
#include <vector>

namespace veltrix::bench {

// The rows of a select (bound to `args`: qint64, QString or null) read from
// `file` with the SQLite C API as cells, row after row; the column count
// through `columns`.
std::vector<QVariant> readCells(const QString& file, const QString& sql, const std::vector<QVariant>& args,
                                int& columns);

class PlainTableModel : public QAbstractTableModel {
 public:
  // Row after row, `columns` cells each.
  void reset(std::vector<QVariant> cells, int columns);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<QVariant> cells_;
  int columns_ = 0;
};

struct PlainRun {
  double wholeListMs = 0;     // from opening the view to every row in the model, painted
  double wholeListCpuMs = 0;  // the process's CPU time (all threads) meanwhile
  std::size_t rows = 0;
};

class HostWindow;
struct PageRun;

// The view with its model; `open` reads `sql` (bound to `args`: qint64,
// QString or null) from `file` and shows it in `host`, as the page is shown.
// The host outlives the table.
class PlainTable {
 public:
  PlainTable(QString file, QString sql, std::vector<QVariant> args);
  ~PlainTable();
  PlainRun open(HostWindow& host);
  QTableView& view() { return *view_; }

 private:
  QString file_;
  QString sql_;
  std::vector<QVariant> args_;
  std::unique_ptr<PlainTableModel> model_;
  std::unique_ptr<QTableView> view_;
};

// One run of the plain table over `sql` (bound to `args`) from `file`, in a
// window of `window`'s size, as a page's run is measured: the whole list's
// time, the UI thread's longest stall meanwhile, the peak memory per row of
// `rowsOfMemory` rows, and the longest frame scrolling end to end by
// `pagesPerStep` viewport heights a step.
PageRun measurePlainTable(const QString& file, const QString& sql, std::vector<QVariant> args, QSize window,
                          double rowsOfMemory, int pagesPerStep);

}  // namespace veltrix::bench
