#pragma once
// Sets many row heights of large tables at once. A vertical header works out
// where every section starts again after each resize it draws, which made
// thousands of resizes over a hundred thousand rows cost seconds; while its
// updates are off it only records the sizes, and works the positions out once.

#include <QHeaderView>
#include <QTableView>

#include <initializer_list>
#include <vector>

namespace veltrix {

class RowResizeBatch {
 public:
  explicit RowResizeBatch(std::initializer_list<QTableView*> views) {
    for (QTableView* view : views) {
      QHeaderView* header = view->verticalHeader();
      if (!header->updatesEnabled()) continue;
      header->setUpdatesEnabled(false);
      headers_.push_back(header);
    }
  }
  ~RowResizeBatch() {
    for (QHeaderView* header : headers_) header->setUpdatesEnabled(true);
  }
  RowResizeBatch(const RowResizeBatch&) = delete;
  RowResizeBatch& operator=(const RowResizeBatch&) = delete;

 private:
  std::vector<QHeaderView*> headers_;
};

}  // namespace veltrix
