#pragma once
// One stage status as the task and trigger pages show it: the stage's label,
// the status's style (absent for HVAC, whose status is a yes or no) and the
// text of the value. Also the painting of such a status in a table cell.

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

#include "modules/common/status_styles.h"

class QPainter;
class QRect;

namespace veltrix {

enum class StageType : int;

namespace db {
struct JobSiteTaskExpanded;
}

struct StatusElements {
  QString stageLabel;
  // The status's label and colour; absent for HVAC and for stages without a status.
  std::optional<StatusChoice> style;
  // HVAC's status.
  std::optional<bool> done;

  // "Yes" or "No" for HVAC, else the style's label ("" without a status).
  QString valueString() const;
  bool hasStatus() const { return style.has_value() || done.has_value(); }
};

// The label of one of the six stages; other stages read as their name.
QString stageLabel(StageType stage);
// The status of a task's lot at the task's stage.
StatusElements taskStatusElements(const db::JobSiteTaskExpanded& task);
// A stage and a status code; a code the stage does not know reads "<Unsupported>".
StatusElements stageStatusElements(StageType stage, std::int64_t stageValue);

// The stage label in the disabled colour centred in the left half, then in
// the right half the dot and the bold status label. `hvacDot` colours HVAC's dot.
void paintStatusElements(QPainter& painter, const QRect& rect, const StatusElements& elements, const QColor& hvacDot);

}  // namespace veltrix
