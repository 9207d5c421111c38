#include "modules/loading/loading_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "widgets/small_controls.h"

namespace veltrix {

LoadingView::LoadingView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("loadingView"));
  auto* column = new QVBoxLayout(this);
  column->addStretch(1);
  column->addWidget(new ProgressSpinner(36, 4, this), 0, Qt::AlignHCenter);
  column->addSpacing(16);
  auto* text = new QLabel(QStringLiteral("Loading..."), this);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  column->addStretch(1);
}

}  // namespace veltrix
