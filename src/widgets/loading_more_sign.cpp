#include "widgets/loading_more_sign.h"

#include "widgets/small_controls.h"

namespace veltrix {

QLabel* buildLoadingMoreSign(const QString& text, QWidget* parent) {
  auto* label = new ElidingLabel(text, parent);
  // The sheet draws the loading text under this name, in either look.
  label->setObjectName(QStringLiteral("sectionLoadingMessage"));
  label->setAccessibleName(text);
  label->hide();
  return label;
}

}  // namespace veltrix
