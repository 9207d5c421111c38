#pragma once
// The popover list of one status column: every status but the unsupported
// one, "..." shown as "Blank" with a hollow ring, the others with a dot of
// their colour; the stored status is marked selected.

#include <QListWidget>

#include <functional>

#include "modules/common/column_definitions.h"

namespace veltrix {

class StatusEditor : public QListWidget {
  Q_OBJECT
 public:
  static constexpr int kEntryHeight = 44;
  StatusEditor(const std::vector<StatusChoice>& styles, int selected, std::function<void(int)> onSelect,
               QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void choose(QListWidgetItem* item);
  std::function<void(int)> onSelect_;
};

}  // namespace veltrix
