/*
 * Measures how long a bare Qt table takes to load and paint the full result of one SQLite select,
 * as the yardstick for the real pages. The measuring function shows an empty table in a host
 * window, a worker thread reads the select into one flat vector, and the UI thread moves that
 * vector into the model once the worker is joined. A stall probe runs only around this opening;
 * the scroll through the filled table is timed afterwards.
 */
#include "common/plain_table.h"

#include "bench_world.h"
#include "common/host_window.h"
#include "common/run_figures.h"
#include "common/stall_probe.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <sqlite3.h>

namespace veltrix::bench {

std::vector<QVariant> readCells(const QString& file, const QString& sql, const std::vector<QVariant>& args,
                                int& columns) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, so it is closed here too.
    sqlite3_close(db);
    throw std::runtime_error("plain baseline: the file cannot be opened");
  }
  sqlite3_stmt* st = nullptr;
  const QByteArray text = sql.toUtf8();
  if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
    // Copied before the close, because the message text belongs to the connection.
    const std::string message = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw std::runtime_error("plain baseline: " + message);
  }
  for (int i = 0; i < int(args.size()); ++i) {
    const QVariant& a = args[std::size_t(i)];
    // SQLite numbers parameters from 1, so args[0] binds to parameter 1.
    if (a.isNull()) sqlite3_bind_null(st, i + 1);
    else if (a.typeId() == QMetaType::QString) {
      const QByteArray value = a.toString().toUtf8();
      // SQLITE_TRANSIENT makes SQLite take its own copy, since value is gone before the first
      // step.
      sqlite3_bind_text(st, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    } else sqlite3_bind_int64(st, i + 1, a.toLongLong());
  }
  // Known before any step, so a select without rows still reports its columns.
  columns = sqlite3_column_count(st);
  std::vector<QVariant> cells;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
          cells.emplace_back(qint64(sqlite3_column_int64(st, c)));
          break;
        case SQLITE_FLOAT:
          cells.emplace_back(sqlite3_column_double(st, c));
          break;
        case SQLITE_NULL:
          cells.emplace_back();
          break;
        // Text and blobs both end up here and are decoded as UTF-8.
        default:
          cells.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                               sqlite3_column_bytes(st, c)));
      }
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return cells;
}

void PlainTableModel::reset(std::vector<QVariant> cells, int columns) {
  beginResetModel();
  cells_ = std::move(cells);
  columns_ = columns;
  endResetModel();
}

int PlainTableModel::rowCount(const QModelIndex& parent) const {
  // The zero check also guards the division: 12 cells in 4 columns give 3 rows.
  return parent.isValid() || columns_ == 0 ? 0 : int(cells_.size() / std::size_t(columns_));
}

int PlainTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant PlainTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  // With 4 columns, row 2, column 1 is cell 2 * 4 + 1 = 9.
  return cells_[std::size_t(index.row()) * std::size_t(columns_) + std::size_t(index.column())];
}

PlainTable::PlainTable(QString file, QString sql, std::vector<QVariant> args)
    : file_(std::move(file)), sql_(std::move(sql)), args_(std::move(args)) {}

PlainTable::~PlainTable() {
  // The view goes first because it still points at the model.
  view_.reset();
  model_.reset();
}

PlainRun PlainTable::open(HostWindow& host) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const double cpuStart = processCpuMillis();
  model_ = std::make_unique<PlainTableModel>();
  view_ = std::make_unique<QTableView>();
  view_->setModel(model_.get());
  // Scrolled by pixels as the pages are: a page step is a screen in both, so
  // both walks take about as many frames and their longest frames compare.
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  host.show(*view_);
  std::atomic<bool> read{false};
  std::exception_ptr failure;
  std::vector<QVariant> cells;
  int columns = 0;
  std::thread reader([&] {
    // An exception leaving the thread function would end the process, so it is carried over and
    // rethrown after the join.
    try {
      cells = readCells(file_, sql_, args_, columns);
    } catch (...) {
      failure = std::current_exception();
    }
    // Set before the wake-up is posted: if the UI thread has just seen false, the queued event
    // still ends its wait, and the next check sees true.
    read = true;
    QMetaObject::invokeMethod(
        qApp, [] {}, Qt::QueuedConnection);  // wakes the loop
  });
  while (!read) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // After the join the worker no longer touches cells, columns or failure, so they need no lock.
  reader.join();
  if (failure) std::rethrow_exception(failure);
  model_->reset(std::move(cells), columns);
  QCoreApplication::processEvents();
  // repaint draws at once rather than queueing an update, so the painting falls within the
  // measured time.
  view_->repaint();
  view_->viewport()->repaint();
  return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), processCpuMillis() - cpuStart,
          std::size_t(model_->rowCount())};
}

PageRun measurePlainTable(const QString& file, const QString& sql, std::vector<QVariant> args, QSize window,
                          double rowsOfMemory, int pagesPerStep) {
  // Taken before the window and table exist, so their memory counts towards the peak.
  MemoryMark memory;
  PageRun run;
  HostWindow host(window);
  PlainTable plain(file, sql, std::move(args));
  StallProbe probe;
  probe.start();
  const PlainRun opened = plain.open(host);
  probe.stop();
  run.wholeListMs = opened.wholeListMs;
  run.wholeListCpuMs = opened.wholeListCpuMs;
  run.stallMs = double(probe.longestMs());
  run.stallBusyMs = probe.longestBusyMs();
  // Divided by the caller's row count, not by the rows read, and taken before scrolling adds to
  // the peak.
  run.bytesPerRow = memory.peakBytes() / rowsOfMemory;
  run.rows = opened.rows;
  QTableView& view = plain.view();
  const ScrollFrames frames = scrollEndToEnd(view, view.viewport()->height() * pagesPerStep);
  run.frameMs = frames.longestMs();
  run.frameBusyMs = frames.longestBusyMs;
  return run;
}

}  // namespace veltrix::bench
