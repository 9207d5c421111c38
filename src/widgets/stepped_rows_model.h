#pragma once
// A table model whose rows go into its views a step per turn of the event
// loop. Setting up a row costs a view a little, and a whole list is a
// hundred thousand rows or more: taken in one reset, the window would stand
// still. A new list keeps the rows shown before (they take the new values),
// so the views keep their selection, current cell and scroll position; the
// rest follow a step per turn, and `becameWhole` says when the last is in.
// The large lists (the lot grid, the order tasks) derive from it.

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>

namespace veltrix {

class SteppedRowsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // The rows put into the views in one turn of the event loop.
  static constexpr int kRowsPerStep = 10'000;

  // Whether every row of the current list is in the views.
  bool isWhole() const { return shown_ == total_; }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shown_; }

 Q_SIGNALS:
  // The last rows of the current list went into the views.
  void becameWhole();

 protected:
  using QAbstractTableModel::QAbstractTableModel;

  // Replaces the list by one of `total` rows; `swap` puts it in place. The
  // rows shown stay unless `keepShown` is false (the columns changed: the
  // model resets). At once go the rows shown before, `rowsAtOnce` and the
  // first step, whichever are more; then the rest, a step per turn.
  void replaceRows(int total, const std::function<void()>& swap, bool keepShown, int rowsAtOnce = 0);
  // The rows in the views so far: the first ones of the list.
  int shownRows() const { return shown_; }

 private:
  void showRows(int count);
  void showNextStep(std::uint64_t generation);
  void stepOrFinish();

  int shown_ = 0;
  int total_ = 0;
  // Counts lists: a step meant for an earlier one is dropped.
  std::uint64_t generation_ = 0;
};

}  // namespace veltrix
