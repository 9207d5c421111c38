/*
 * Lays a label beside a value, refitting the label's fixed width on each resize and rebuilding its
 * rich text when the dirty flag changes.
 */
#include "widgets/detail_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

#include "widgets/colors.h"

namespace veltrix {

DetailItem::DetailItem(const QString& label, QWidget* value, bool dirty, int minLabelWidth, QWidget* parent)
    : QWidget(parent), label_(label), minLabelWidth_(std::min(minLabelWidth, 350)), dirty_(dirty) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  labelView_ = new QLabel(this);
  labelView_->setObjectName(QStringLiteral("detailLabel"));
  labelView_->setTextFormat(Qt::RichText);
  // The label's box has a set width: a longer label goes on to a second line.
  labelView_->setWordWrap(true);
  row->addWidget(labelView_);
  if (value) row->addWidget(value, 2);
  labelView_->setFixedWidth(labelWidthFor(width(), minLabelWidth_));
  updateLabel();
}

void DetailItem::alignLabelWith(QWidget* firstLine) {
  // The label's box goes to the top and is at least as high as `firstLine` (not null), so centring
  // a one-line label inside it levels the two.
  layout()->setAlignment(labelView_, Qt::AlignTop);
  labelView_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  labelView_->setMinimumHeight(firstLine->sizeHint().height());
}

int DetailItem::labelWidthFor(int available, int minLabelWidth) {
  // The minimum is capped again because std::clamp needs its low bound no higher than its high
  // one. With a minimum of 150, 300 gives 150, 900 gives 300 and 1200 gives 350.
  return std::clamp(available / 3, std::min(minLabelWidth, 350), 350);
}

void DetailItem::setDirty(bool dirty) {
  if (dirty_ == dirty) return;
  dirty_ = dirty;
  updateLabel();
}

int DetailItem::labelWidth() const { return labelView_->width(); }

QString DetailItem::labelText() const { return dirty_ ? label_ + QStringLiteral("*") : label_; }

void DetailItem::updateLabel() {
  // Escaped because the view reads rich text: a "<" in the label would otherwise start a tag.
  QString html = label_.toHtmlEscaped();
  if (dirty_) html += QStringLiteral("<span style=\"color:%1\">*</span>").arg(material::amber().name());
  labelView_->setText(html);
}

void DetailItem::resizeEvent(QResizeEvent* event) {
  labelView_->setFixedWidth(labelWidthFor(event->size().width(), minLabelWidth_));
  QWidget::resizeEvent(event);
}

}  // namespace veltrix
