#pragma once
// The large local world the page benchmarks draw: markets, builders,
// communities and lots at mixed stages (and, where asked, tasks on every lot
// and a signed-in user assigned to every community), written straight into
// a real database file in one transaction.

#include <QString>

#include <algorithm>
#include <chrono>

class QAbstractScrollArea;
class QTemporaryDir;

namespace veltrix::db {
class AppDb;
}

namespace veltrix::bench {

struct LotWorld {
  int markets = 1;
  int builders = 50;
  int communities = 1'000;
  int lots = 10'000;
  int tasksPerLot = 0;
  // User 1, assigned to every community, as the lot grid's user filter wants.
  bool assignedUser = false;
};

// Lot i lies in community 1 + i % communities, numbered within it; each
// community has one builder (1 + community % builders). Builders alternate
// over the markets; communities lie in market 1.
void seedLotWorld(db::AppDb& db, const LotWorld& world);

// Tasks on each lot of a world that the task pages are measured over.
inline constexpr int kTasksPerLot = 4;

// The fewest lots of a smoke world whose rows (`rowsPerLot` a lot) still
// fill more than one step of a table, so that its list goes into the table a
// step per turn as a full world's does.
int smokeLotsPastOneStep(int rowsPerLot = 1);

// The world file a benchmark process made, named to the processes it starts
// for runs of their own (common/page_beside_plain.h), which open it instead
// of making their own.
inline constexpr char kWorldFileVariable[] = "VELTRIX_BENCH_WORLD";

// A database file of that world in the folder; the path to open it by. In a
// process started with kWorldFileVariable set, the file it names.
QString lotWorldFile(const QTemporaryDir& dir, const QString& name, const LotWorld& world);

// The longest frames while scrolling a view end to end: moving by `pageStep`
// pixels, then dragging the scroll bar in 200 steps, the view repainted
// after each move (in a smoke run, fewer and longer moves). Each frame is
// timed on the wall clock and as the UI thread's own CPU time, which leaves
// out waiting for a core on a busy machine.
struct ScrollFrames {
  double longestPageMs = 0;
  double longestDragMs = 0;
  double longestBusyMs = 0;
  double longestMs() const { return std::max(longestPageMs, longestDragMs); }
};
ScrollFrames scrollEndToEnd(QAbstractScrollArea& view, int pageStep);

inline double millis(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace veltrix::bench
