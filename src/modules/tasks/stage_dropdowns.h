#pragma once
// The stage and status dropdowns of the trigger dialog: the six stages, and
// per stage the statuses a trigger can wait for, by their status codes.

#include <QComboBox>
#include <QString>

#include <functional>
#include <vector>

namespace veltrix {

enum class StageType : int;

struct StatusOption {
  QString label;
  int code;
};

// The six stages, in dropdown order.
const std::vector<StageType>& triggerStages();
// The dropdown label of a stage ("Preinspection", unlike the pages' "Pre-inspection").
QString stageDropdownLabel(StageType stage);
// A stage's statuses in dropdown order, and the hint shown while none is chosen.
std::vector<StatusOption> stageStatusOptions(StageType stage);
QString stageStatusHint(StageType stage);

QComboBox* buildStageTypeDropdown(StageType chosen, std::function<void(StageType)> onChanged,
                                  QWidget* parent = nullptr);
// The status dropdown of a stage showing the item whose code is `stageValue`
// (the hint when none has it; HVAC always shows "True").
QComboBox* pickDropdownForStageType(StageType stage, int stageValue, std::function<void(int)> onChanged,
                                    QWidget* parent = nullptr);
// A disabled dropdown without items showing "Not required".
QComboBox* buildDisabledDropdown(QWidget* parent = nullptr);

// The same states set on a dropdown that stays in place, so it keeps the
// focus and its place in the Tab order while the dialog changes.
void showStageType(QComboBox* box, StageType chosen);
void fillStatusDropdown(QComboBox* box, StageType stage, int stageValue);
void showNotRequired(QComboBox* box);

}  // namespace veltrix
