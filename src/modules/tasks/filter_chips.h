#pragma once
// The compact chips of the task filters: a chip with a delete button (the
// page's header and the filter dialog's sections) and a choice chip that
// toggles ("Hide Completed").

#include <QFrame>
#include <QPushButton>

#include <functional>

class QLabel;
class QToolButton;

namespace veltrix {

class DeletableChip : public QFrame {
  Q_OBJECT
 public:
  DeletableChip(const QString& label, std::function<void()> onDeleted, QWidget* parent = nullptr);
  QString label() const;
  QToolButton* deleteButton() const { return delete_; }

 private:
  QLabel* label_;
  QToolButton* delete_;
};

// A checkable chip; `onChanged` gets the new selected state.
QPushButton* choiceChip(const QString& label, bool selected, std::function<void(bool)> onChanged,
                        QWidget* parent = nullptr);

}  // namespace veltrix
