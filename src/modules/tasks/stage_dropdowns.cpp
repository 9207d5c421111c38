/*
 * Builds and refills the stage and status combo boxes. A fixed list of codes per stage sets which
 * statuses are offered and in what order, while labels and dot colors come from the stage's status
 * elements. Each item keeps its number as item data, which is how a value is found again and what
 * the callbacks report. The build functions create a box and then call the same functions that
 * change a box in place, so both give the same state.
 */
#include "modules/tasks/stage_dropdowns.h"

#include <QPainter>
#include <QPixmap>

#include "model/stage_type.h"
#include "modules/lotgrid/cell_painter.h"
#include "modules/tasks/status_elements.h"

namespace veltrix {
namespace {

constexpr int kStageDotSize = 12;

// Status codes by stage, in dropdown order.
const std::vector<int>& statusCodes(StageType stage) {
  // The order here is the order on screen, not the numeric one: mechanical starts with 3 and ends
  // with 1. The lists are static because the function returns references to them, the empty one
  // included.
  static const std::vector<int> foundation{2, 1}, framing{2, 3, 4, 1}, preinspection{2, 1}, mechanical{3, 2, 4, 5, 1},
      hvac{1}, drywall{2, 3, 4, 5, 1}, none{};
  switch (stage) {
    case StageType::foundation:
      return foundation;
    case StageType::framing:
      return framing;
    case StageType::preinspection:
      return preinspection;
    case StageType::mechanical:
      return mechanical;
    case StageType::hvac:
      return hvac;
    case StageType::drywall:
      return drywall;
    default:
      return none;
  }
}

QIcon dotIcon(const QColor& color) {
  QPixmap pixmap(kStageDotSize, kStageDotSize);
  // A new pixmap has undefined contents, so without this fill the corners around the circle could
  // show stray pixels.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(QRectF(0, 0, kStageDotSize, kStageDotSize));
  return QIcon(pixmap);
}

}  // namespace

const std::vector<StageType>& triggerStages() {
  static const std::vector<StageType> stages{StageType::foundation, StageType::framing, StageType::preinspection,
                                             StageType::mechanical, StageType::hvac,    StageType::drywall};
  return stages;
}

QString stageDropdownLabel(StageType stage) {
  return stage == StageType::preinspection ? QStringLiteral("Preinspection") : stageLabel(stage);
}

std::vector<StatusOption> stageStatusOptions(StageType stage) {
  std::vector<StatusOption> options;
  for (int code : statusCodes(stage)) {
    const QString label =
        stage == StageType::hvac ? QStringLiteral("True") : stageStatusElements(stage, code).valueString();
    options.push_back({label, code});
  }
  return options;
}

QString stageStatusHint(StageType stage) {
  switch (stage) {
    case StageType::foundation:
      return QStringLiteral("Select foundation phase");
    case StageType::framing:
      return QStringLiteral("Select framing phase");
    case StageType::preinspection:
      return QStringLiteral("Select preinspection phase");
    case StageType::mechanical:
      return QStringLiteral("Select mechanical phase");
    case StageType::drywall:
      return QStringLiteral("Select drywall phase");
    default:
      return {};
  }
}

const QString kNotRequired = QStringLiteral("Not required");

// Expects the stage items to be in the box already. Enabling it and clearing the placeholder undo
// showNotRequired. A stage that isn't among the items gives index -1, which leaves the box blank.
void showStageType(QComboBox* box, StageType chosen) {
  box->setEnabled(true);
  box->setPlaceholderText(QString());
  box->setCurrentIndex(box->findData(int(chosen)));
}

void fillStatusDropdown(QComboBox* box, StageType stage, int stageValue) {
  box->setEnabled(true);
  // The items are rebuilt only when the stage differs from the one noted on the box. The count
  // test is needed too: a box without the property reads as 0, which could match a stage's number
  // while there are no items.
  if (box->property("stage").toInt() != int(stage) || box->count() == 0) {
    box->clear();
    box->setProperty("stage", int(stage));
    box->setPlaceholderText(stageStatusHint(stage));
    for (const StatusOption& option : stageStatusOptions(stage)) {
      const QColor color =
          stage == StageType::hvac ? QColor(Qt::black) : stageStatusElements(stage, option.code).style->color;
      box->addItem(dotIcon(color), option.label, option.code);
    }
  }
  // HVAC has a single item, chosen whatever the value is. For the others an unknown value makes
  // findData return -1, which leaves nothing chosen.
  box->setCurrentIndex(stage == StageType::hvac ? 0 : box->findData(stageValue));
}

void showNotRequired(QComboBox* box) {
  box->setPlaceholderText(kNotRequired);
  // A placeholder shows only while no item is current. The items stay in the box, so a later fill
  // for the same stage can use them again.
  box->setCurrentIndex(-1);
  box->setEnabled(false);
}

QComboBox* buildStageTypeDropdown(StageType chosen, std::function<void(StageType)> onChanged, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("stageDropdown"));
  box->setAccessibleName(QStringLiteral("Stage"));
  for (StageType stage : triggerStages()) box->addItem(stageDropdownLabel(stage), int(stage));
  showStageType(box, chosen);
  // Qt sends activated for a choice made by the user, not for setCurrentIndex, so showing a stage
  // from code doesn't call onChanged.
  QObject::connect(box, &QComboBox::activated, box, [box, onChanged = std::move(onChanged)](int index) {
    onChanged(StageType(box->itemData(index).toInt()));
  });
  return box;
}

QComboBox* pickDropdownForStageType(StageType stage, int stageValue, std::function<void(int)> onChanged,
                                    QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("statusDropdown"));
  box->setAccessibleName(QStringLiteral("Status"));
  // Stands for no stage filled in yet, so the call below adds the items.
  box->setProperty("stage", -1);
  fillStatusDropdown(box, stage, stageValue);
  QObject::connect(box, &QComboBox::activated, box,
                   [box, onChanged = std::move(onChanged)](int index) { onChanged(box->itemData(index).toInt()); });
  return box;
}

QComboBox* buildDisabledDropdown(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QStringLiteral("disabledDropdown"));
  box->setAccessibleName(kNotRequired);
  showNotRequired(box);
  return box;
}

}  // namespace veltrix
