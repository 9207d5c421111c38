#pragma once
// The compact chips of the task filters: a chip with a delete button (the
// page's header and the filter dialog's sections), whose label ends in "…"
// where the row is too narrow for it, and a choice chip that toggles ("Hide
// Completed") and always shows its whole label.

#include <QFrame>
#include <QPushButton>

#include <functional>

class QToolButton;

namespace veltrix {

class ElidingLabel;

class DeletableChip : public QFrame {
  Q_OBJECT
 public:
  DeletableChip(const QString& label, std::function<void()> onDeleted, QWidget* parent = nullptr);
  QString label() const;
  QToolButton* deleteButton() const { return delete_; }

 private:
  ElidingLabel* label_;
  QToolButton* delete_;
};

// Which control of a row of chips has the keyboard: its name and its place
// among the row's controls; no place when the keyboard is elsewhere.
struct ChipFocus {
  QString name;
  int place = -1;
};
ChipFocus chipFocus(QWidget* row);
// After the row was built again: the keyboard goes to the control of the
// same name, else to the one that took its place (the last when the row
// grew shorter), as the new chips show.
void restoreChipFocus(QWidget* row, const ChipFocus& focus);

// A checkable chip; `onChanged` gets the new selected state.
QPushButton* choiceChip(const QString& label, bool selected, std::function<void(bool)> onChanged,
                        QWidget* parent = nullptr);

}  // namespace veltrix
