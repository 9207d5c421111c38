/*
 * Feeds a replaced list to the views in slices. replaceRows() swaps the data and announces the
 * first slice; stepOrFinish() then either emits becameWhole or queues showNextStep() on a zero
 * timer, which adds a slice and comes back to stepOrFinish(). shown_ is the row count the views
 * are told and changes between the model's begin and end calls, while total_ is the size of the
 * list behind it.
 */
#include "widgets/stepped_rows_model.h"

#include <QTimer>

#include <algorithm>

namespace veltrix {

void SteppedRowsModel::replaceRows(int total, const std::function<void()>& swap, bool keepShown, int rowsAtOnce) {
  // Raised before anything else, so a step still queued for the former list finds another number
  // when it runs and does nothing.
  ++generation_;
  // With 250'000 new rows, 30'000 shown and no rowsAtOnce, 30'000 go at once and 22 steps of
  // 10'000 follow. A list of 4'000 is capped at its own size and is whole at once.
  const int atOnce = std::min(total, std::max({shown_, rowsAtOnce, kRowsPerStep}));
  if (shown_ == 0 || !keepShown) {
    beginResetModel();
    swap();
    total_ = total;
    shown_ = atOnce;
    endResetModel();
  } else {
    // The rows shown stay, so the views keep their set-up, selection and place.
    if (total < shown_) {
      // Surplus rows leave while the old list is still in place, as the new one has no data for
      // them. With 30'000 shown and 12'000 to come, rows 12'000 to 29'999 go; the last index is
      // inclusive.
      beginRemoveRows({}, total, shown_ - 1);
      shown_ = total;
      endRemoveRows();
    }
    swap();
    total_ = total;
    // After an empty list has removed the rows, shown_ is 0 and there is no last row to name,
    // hence the check. The kept rows now hold other values, which the views learn from this signal
    // alone.
    if (shown_ > 0) Q_EMIT dataChanged(index(0, 0), index(shown_ - 1, columnCount() - 1));
    showRows(atOnce);
  }
  // When the first slice already holds the whole list, becameWhole is emitted from here, before
  // replaceRows() returns.
  stepOrFinish();
}

void SteppedRowsModel::showRows(int count) {
  // An equal count is normal, as when the kept rows already cover the first slice; an insert range
  // must not end before it starts.
  if (count <= shown_) return;
  beginInsertRows({}, shown_, count - 1);
  shown_ = count;
  endInsertRows();
}

void SteppedRowsModel::showNextStep(std::uint64_t generation) {
  if (generation != generation_) return;
  // The last step may be short: with 20'000 of 23'500 shown, it adds 3'500.
  showRows(std::min(total_, shown_ + kRowsPerStep));
  stepOrFinish();
}

void SteppedRowsModel::stepOrFinish() {
  if (isWhole()) {
    Q_EMIT becameWhole();
    return;
  }
  // A zero timer fires once control is back in the event loop, so input and painting get their
  // turn between steps. With the model as context, a pending step is dropped if the model is
  // destroyed.
  QTimer::singleShot(0, this, [this, generation = generation_] { showNextStep(generation); });
}

}  // namespace veltrix
