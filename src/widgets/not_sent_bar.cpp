#include "widgets/not_sent_bar.h"

#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace veltrix {

namespace {
constexpr int kWarningSize = 14;
const QString kNotSent = QStringLiteral("Not sent");
const QColor kNotSentRed = QColor::fromRgba(0xFFEF5350);
}  // namespace

QString notSentSuffix(const QString& reason) {
  return reason.isEmpty() ? QStringLiteral(", not sent") : QStringLiteral(", not sent: ") + reason;
}

NotSentBar::NotSentBar(const QString& what, QWidget* parent, const QString& remove)
    : QWidget(parent),
      label_(new QLabel(kNotSent, this)),
      retry_(new QPushButton(QStringLiteral("Retry"), this)),
      delete_(new QPushButton(remove, this)) {
  setObjectName(QStringLiteral("notSentBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // Styled as the note's line always was; a long reason wraps.
  label_->setObjectName(QStringLiteral("noteNotSent"));
  label_->setWordWrap(true);
  row->addWidget(glyphLabel(glyphs::warning, kNotSentRed, kWarningSize, 0, this));
  row->addWidget(label_, 1);
  retry_->setAccessibleName(QStringLiteral("Retry sending the ") + what);
  delete_->setAccessibleName(remove + QStringLiteral(" the unsent ") + what);
  row->addWidget(retry_);
  row->addWidget(delete_);
  connect(retry_, &QPushButton::clicked, this, &NotSentBar::retryRequested);
  connect(delete_, &QPushButton::clicked, this, &NotSentBar::deleteRequested);
}

void NotSentBar::setReason(const QString& reason) {
  label_->setText(reason.isEmpty() ? kNotSent : kNotSent + QStringLiteral(": ") + reason);
}

QString NotSentBar::text() const { return label_->text(); }

}  // namespace veltrix
