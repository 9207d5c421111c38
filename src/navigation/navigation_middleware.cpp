/*
 * Builds a new desktop frame around a page on each call.
 */
#include "navigation/navigation_middleware.h"

#include "navigation/build_desktop.h"

namespace veltrix {

// Without `parent`, the caller owns the frame.
QWidget* wrapUi(QWidget* page, QWidget* parent) { return new BuildDesktop(page, parent); }

}  // namespace veltrix
