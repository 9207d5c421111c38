#include "navigation/navigation_middleware.h"

#include "navigation/build_desktop.h"

namespace veltrix {

QWidget* wrapUi(QWidget* page) { return new BuildDesktop(page); }

}  // namespace veltrix
