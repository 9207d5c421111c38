#pragma once
// The "Task Filters" dialog: task names, markets and builders, each a
// section with a type-ahead field and chips, over the editable filter.
// "Save" makes it the saved filter, "Clear All" empties both and removes the
// stored one, "Cancel" drops the edits.

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;

namespace veltrix {

class DeletableChip;
class SearchChooseField;
class TaskFilterProviders;

struct ChipSpec {
  QString label;
  std::function<void()> onDeleted;
};

// One section: a 50-high header row holding the title or, while shown, the
// type-ahead; the add/close button; then the chips or the empty text.
class TaskFilterSection : public QWidget {
  Q_OBJECT
 public:
  TaskFilterSection(const QString& title, SearchChooseField* field, QWidget* parent = nullptr);

  // Nothing: still reading (no chips and no text shown).
  void setChips(const std::optional<std::vector<ChipSpec>>& chips, const QString& emptyText);
  // A section that cannot add yet shows its title in the disabled colour
  // and keeps its type-ahead hidden.
  void setAvailable(bool available);
  void setTypeAheadVisible(bool visible);
  bool typeAheadVisible() const { return visible_; }
  QToolButton* toggleButton() const { return toggle_; }
  SearchChooseField* field() const { return field_; }
  QStringList chipLabels() const;
  QString emptyText() const;

 private:
  std::vector<DeletableChip*> chips() const;

  QString title_;
  QLabel* titleLabel_;
  SearchChooseField* field_;
  QToolButton* toggle_;
  QWidget* chips_;
  QLabel* empty_;
  bool visible_ = false;
  bool available_ = true;
};

// Shows the dialog; completes when it has closed.
QCoro::Task<> showFilterDialog(std::shared_ptr<TaskFilterProviders> filters);

}  // namespace veltrix
