#include "widgets/loading_more_sign.h"

#include <QLabel>

namespace veltrix {

QLabel* buildLoadingMoreSign(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // The sheet draws the loading text under this name, in either look.
  label->setObjectName(QStringLiteral("sectionLoadingMessage"));
  label->setAccessibleName(text);
  label->hide();
  return label;
}

}  // namespace veltrix
