#include "widgets/not_sent_bar.h"

#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace veltrix {

namespace {
constexpr int kWarningSize = 14;
const QColor kNotSentRed = QColor::fromRgba(0xFFEF5350);
}  // namespace

NotSentBar::NotSentBar(const QString& what, QWidget* parent)
    : QWidget(parent),
      retry_(new QPushButton(QStringLiteral("Retry"), this)),
      delete_(new QPushButton(QStringLiteral("Delete"), this)) {
  setObjectName(QStringLiteral("notSentBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("Not sent"), this);
  // Styled as the note's line always was.
  label->setObjectName(QStringLiteral("noteNotSent"));
  row->addWidget(glyphLabel(glyphs::warning, kNotSentRed, kWarningSize, 0, this));
  row->addWidget(label);
  row->addStretch(1);
  retry_->setAccessibleName(QStringLiteral("Retry sending the ") + what);
  delete_->setAccessibleName(QStringLiteral("Delete the unsent ") + what);
  row->addWidget(retry_);
  row->addWidget(delete_);
  connect(retry_, &QPushButton::clicked, this, &NotSentBar::retryRequested);
  connect(delete_, &QPushButton::clicked, this, &NotSentBar::deleteRequested);
}

}  // namespace veltrix
