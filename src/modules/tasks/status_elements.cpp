/*
 * Turns a stage and its status into a label with a colored choice or a yes/no answer, and paints
 * the result in a cell. The status comes either from the typed fields of a task or from a plain
 * integer code, and both ways meet in styled, so they share labels and colors. HVAC fills done
 * instead of style, and stages without a status fill neither. The painting and the text rely on
 * that split.
 */
#include "modules/tasks/status_elements.h"

#include <QPainter>

#include "database/query_rows.h"
#include "model/stage_type.h"
#include "modules/lotgrid/cell_painter.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {

constexpr int kDotSize = 12;
constexpr int kDotGap = 8;
constexpr int kHalfGap = 16;

// Looks the value up in the style map of its type. A value the map lacks takes the entry for
// undefined, so the result has a style in either case.
template <typename T>
StatusElements styled(StageType stage, T value) {
  const auto& map = StatusStyles<T>::map();
  auto it = map.find(value);
  const auto& entry = it == map.end() ? StatusStyles<T>::of(T::undefined) : it->second;
  return {stageLabel(stage), StatusChoice{int(entry.value), entry.label, entry.color}, std::nullopt};
}

template <typename T>
StatusElements fromCode(StageType stage, std::int64_t code) {
  // The upper bound leaves out the last number: with 6 styles, codes 0 to 4 are cast, while 5 and
  // -1 become undefined. The comparison is made in 64 bits before the cast to int, so a huge code
  // can't wrap round into a valid one.
  const bool known = code >= 0 && code < std::int64_t(StatusStyles<T>::styles().size()) - 1;
  return styled(stage, known ? T(int(code)) : T::undefined);
}

}  // namespace

QString StatusElements::valueString() const {
  // Tests that done is present, not that it is true: a false inside it must give "No". With
  // neither done nor style the text is empty.
  if (done) return *done ? QStringLiteral("Yes") : QStringLiteral("No");
  return style ? style->label : QString();
}

QString stageLabel(StageType stage) {
  switch (stage) {
    case StageType::foundation:
      return QStringLiteral("Foundation");
    case StageType::framing:
      return QStringLiteral("Framing");
    case StageType::preinspection:
      return QStringLiteral("Pre-inspection");
    case StageType::mechanical:
      return QStringLiteral("Mechanical");
    case StageType::hvac:
      return QStringLiteral("HVAC");
    case StageType::drywall:
      return QStringLiteral("Drywall");
    default: {
      // Other stages show their own name with a capital first letter, so "roofing" would read
      // "Roofing". An empty name stays empty.
      const QString name = toString(stage);
      return name.left(1).toUpper() + name.mid(1);
    }
  }
}

StatusElements taskStatusElements(const db::JobSiteTaskExpanded& task) {
  switch (task.stageType) {
    case StageType::foundation:
      return styled(task.stageType, task.foundationStatus);
    case StageType::framing:
      return styled(task.stageType, task.framingStatus);
    case StageType::preinspection:
      return styled(task.stageType, task.preinspectionStatus);
    case StageType::mechanical:
      return styled(task.stageType, task.mechanicalStatus);
    case StageType::drywall:
      return styled(task.stageType, task.drywallStatus);
    case StageType::hvac:
      return {stageLabel(task.stageType), std::nullopt, task.hvacStatus};
    default:
      return {stageLabel(task.stageType), std::nullopt, std::nullopt};
  }
}

StatusElements stageStatusElements(StageType stage, std::int64_t stageValue) {
  switch (stage) {
    case StageType::foundation:
      return fromCode<FoundationStatus>(stage, stageValue);
    case StageType::framing:
      return fromCode<FramingStatus>(stage, stageValue);
    case StageType::preinspection:
      return fromCode<PreinspectionStatus>(stage, stageValue);
    case StageType::mechanical:
      return fromCode<MechanicalStatus>(stage, stageValue);
    case StageType::drywall:
      return fromCode<DrywallStatus>(stage, stageValue);
    case StageType::hvac:
      // Only 1 counts as done; 0 or 2 gives "No". That is still a status, unlike the default case,
      // which has none.
      return {stageLabel(stage), std::nullopt, stageValue == 1};
    default:
      return {stageLabel(stage), std::nullopt, std::nullopt};
  }
}

// Paints the stage label centered in the left half, and the dot with the bold status in the right
// half. In a cell 200 wide starting at 0, the label gets 92, the dot starts at 108 and the text at
// 128, which leaves 16 between the halves. Without a status only the stage label is drawn.
void paintStatusElements(QPainter& painter, const QRect& rect, const StatusElements& elements, const QColor& hvacDot) {
  const auto& theme = GlobalTheme::theme();
  painter.save();
  const int half = rect.width() / 2;
  QRect left(rect.left(), rect.top(), half - kHalfGap / 2, rect.height());
  painter.setPen(theme.disabledColor);
  painter.drawText(left, Qt::AlignCenter,
                   painter.fontMetrics().elidedText(elements.stageLabel, Qt::ElideRight, left.width()));
  if (elements.hasStatus()) {
    const int x = rect.left() + half + kHalfGap / 2;
    // The center of a QRect is a whole pixel, and the added half aims at its middle. At height 41
    // the center is 20, so the dot runs from 14.5 to 26.5.
    const QRectF dot(x, rect.center().y() - kDotSize / 2.0 + 0.5, kDotSize, kDotSize);
    if (elements.style) {
      paintStatusDot(painter, dot, *elements.style);
    } else {
      // A status without a style is a yes/no one, so its dot takes the color given by the caller.
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(hvacDot);
      painter.drawEllipse(dot);
    }
    QFont bold = painter.font();
    bold.setBold(true);
    // Set before the text is shortened below, because fontMetrics has to measure the wider bold
    // letters.
    painter.setFont(bold);
    painter.setPen(theme.bodyTextColor);
    const QRect label(x + kDotSize + kDotGap, rect.top(), rect.right() - x - kDotSize - kDotGap, rect.height());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(elements.valueString(), Qt::ElideRight, label.width()));
  }
  // Gives back the caller's pen, brush, font and antialiasing, all of which may have changed
  // above.
  painter.restore();
}

}  // namespace veltrix
