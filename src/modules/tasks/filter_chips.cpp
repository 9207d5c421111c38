#include "modules/tasks/filter_chips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "controllers/glyph_codes.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

namespace veltrix {
namespace {
constexpr int kDeleteIcon = 12;
}

DeletableChip::DeletableChip(const QString& label, std::function<void()> onDeleted, QWidget* parent)
    : QFrame(parent), label_(new QLabel(label, this)), delete_(new QToolButton(this)) {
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

QString DeletableChip::label() const { return label_->text(); }

QPushButton* choiceChip(const QString& label, bool selected, std::function<void(bool)> onChanged, QWidget* parent) {
  auto* chip = new QPushButton(label, parent);
  chip->setObjectName(QStringLiteral("taskChoiceChip"));
  chip->setAccessibleName(label);
  chip->setCheckable(true);
  chip->setChecked(selected);
  QObject::connect(chip, &QPushButton::toggled, chip, [onChanged = std::move(onChanged)](bool on) { onChanged(on); });
  return chip;
}

}  // namespace veltrix
