#include "modules/tasks/filter_chips.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

#include "controllers/glyph_codes.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {
constexpr int kDeleteIcon = 12;
}

DeletableChip::DeletableChip(const QString& label, std::function<void()> onDeleted, QWidget* parent)
    : QFrame(parent), label_(new ElidingLabel(label, this)), delete_(new QToolButton(this)) {
  setObjectName(QStringLiteral("taskFilterChip"));
  // Compact: as high as its label, whatever the row it stands in.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 2, 4, 2);
  row->setSpacing(4);
  row->addWidget(label_);
  delete_->setObjectName(QStringLiteral("taskFilterChipDelete"));
  delete_->setIcon(glyphIcon(glyphs::close, GlobalTheme::theme().disabledColor, kDeleteIcon));
  delete_->setToolTip(QStringLiteral("Remove %1").arg(label));
  delete_->setAccessibleName(QStringLiteral("Remove %1").arg(label));
  delete_->setAutoRaise(true);
  row->addWidget(delete_);
  connect(delete_, &QToolButton::clicked, this, [onDeleted = std::move(onDeleted)] { onDeleted(); });
}

QString DeletableChip::label() const { return label_->wholeText(); }

namespace {
bool hiddenOnPurpose(const QWidget* widget) {
  return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// The controls of a row of chips that Tab stops at, in the row's order, also
// those of chips just built, which show once the event loop turns.
QList<QWidget*> chipControls(QWidget* row) {
  QList<QWidget*> controls;
  QLayout* layout = row->layout();
  for (int i = 0; layout && i < layout->count(); ++i) {
    QWidget* chip = layout->itemAt(i)->widget();
    if (!chip || hiddenOnPurpose(chip)) continue;
    QList<QWidget*> parts{chip};
    parts << chip->findChildren<QWidget*>();
    for (QWidget* part : parts) {
      if ((part->focusPolicy() & Qt::TabFocus) && !hiddenOnPurpose(part)) controls << part;
    }
  }
  return controls;
}
}  // namespace

ChipFocus chipFocus(QWidget* row) {
  QWidget* focus = QApplication::focusWidget();
  const int place = int(chipControls(row).indexOf(focus));
  return place < 0 ? ChipFocus{} : ChipFocus{focus->accessibleName(), place};
}

void restoreChipFocus(QWidget* row, const ChipFocus& focus) {
  if (focus.place < 0) return;
  const QList<QWidget*> controls = chipControls(row);
  if (controls.isEmpty()) return;
  QWidget* target = controls[std::min(focus.place, int(controls.size()) - 1)];
  for (QWidget* control : controls) {
    if (control->accessibleName() == focus.name) target = control;
  }
  // Taken as the new chips show; a row built again before then hands it on
  // to the control built in its stead.
  placeFocus(target);
}

QPushButton* choiceChip(const QString& label, bool selected, std::function<void(bool)> onChanged, QWidget* parent) {
  auto* chip = new QPushButton(label, parent);
  chip->setObjectName(QStringLiteral("taskChoiceChip"));
  chip->setAccessibleName(label);
  chip->setCheckable(true);
  chip->setChecked(selected);
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  QObject::connect(chip, &QPushButton::toggled, chip, [onChanged = std::move(onChanged)](bool on) { onChanged(on); });
  return chip;
}

}  // namespace veltrix
