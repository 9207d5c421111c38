/*
 * Shows a spinner and its caption in the middle of the page. The controller share is not stored,
 * so the page does not prolong the controller's life.
 */
#include "modules/loading/loading_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "modules/loading/loading_controller.h"
#include "widgets/small_controls.h"

namespace veltrix {

// The controller works on its own; the page only shows that it does.
LoadingView::LoadingView(std::shared_ptr<LoadingController>, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("loadingView"));
  buildContent();
}

void LoadingView::buildContent() {
  auto* column = new QVBoxLayout(this);
  // This stretch and its equal at the end centre the content vertically.
  column->addStretch(1);
  auto* spinner = new ProgressSpinner(36, 4, this);
  spinner->setAccessibleName(QStringLiteral("Loading"));
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  column->addSpacing(16);
  auto* text = new QLabel(QStringLiteral("Loading..."), this);
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  column->addStretch(1);
}

}  // namespace veltrix
