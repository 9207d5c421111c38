#include "modules/tasks/filter_chips.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "controllers/glyph_codes.h"
#include "widgets/icons.h"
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
  label_->setToolTip(label);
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

QSize DeletableChip::sizeHint() const {
  const QFontMetrics metrics = label_->fontMetrics();
  return QFrame::sizeHint() +
         QSize(metrics.horizontalAdvance(label_->wholeText()) - metrics.horizontalAdvance(label_->text()), 0);
}

namespace {
// The controls of a row of chips that Tab stops at, in the row's order.
QList<QWidget*> chipControls(QWidget* row) {
  QList<QWidget*> controls;
  QLayout* layout = row->layout();
  for (int i = 0; layout && i < layout->count(); ++i) {
    QWidget* chip = layout->itemAt(i)->widget();
    if (!chip || chip->isHidden()) continue;
    QList<QWidget*> parts{chip};
    parts << chip->findChildren<QWidget*>();
    for (QWidget* part : parts) {
      if ((part->focusPolicy() & Qt::TabFocus) && !part->isHidden()) controls << part;
    }
  }
  return controls;
}
}  // namespace

namespace {
// A focus waiting for the row's new chips to show: a row built again before
// they showed hands the same focus on.
constexpr const char* kPendingName = "pendingFocusName";
constexpr const char* kPendingPlace = "pendingFocusPlace";
}  // namespace

ChipFocus chipFocus(QWidget* row) {
  if (const QVariant place = row->property(kPendingPlace); place.isValid()) {
    return ChipFocus{row->property(kPendingName).toString(), place.toInt()};
  }
  QWidget* focus = QApplication::focusWidget();
  const int place = int(chipControls(row).indexOf(focus));
  return place < 0 ? ChipFocus{} : ChipFocus{focus->accessibleName(), place};
}

void restoreChipFocus(QWidget* row, const ChipFocus& focus) {
  if (focus.place < 0) return;
  row->setProperty(kPendingName, focus.name);
  row->setProperty(kPendingPlace, focus.place);
  // New chips show once the event loop turns: the keyboard follows after.
  QTimer::singleShot(0, row, [row, focus] {
    const QList<QWidget*> controls = chipControls(row);
    if (controls.isEmpty()) return;
    QWidget* target = controls[std::min(focus.place, int(controls.size()) - 1)];
    for (QWidget* control : controls) {
      if (control->accessibleName() == focus.name) target = control;
    }
    if (!target->isVisible()) return;  // a later build of the row takes it on
    row->setProperty(kPendingName, QVariant());
    row->setProperty(kPendingPlace, QVariant());
    target->setFocus(Qt::OtherFocusReason);
  });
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
