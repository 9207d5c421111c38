#include "navigation/navigation_middleware.h"

#include "navigation/navigation_builder.h"

namespace veltrix {

QWidget* wrapUi(QWidget* page) { return new BuildDesktop(page); }

}  // namespace veltrix
