#pragma once
// Scrolling that stops hard at both ends of the content, for grids whose
// panels scroll together.

class QAbstractScrollArea;

namespace veltrix {

// Clamps the area's scrolling, kinetic scrolling included, to its content.
void applyClampingScroll(QAbstractScrollArea* area);

}  // namespace veltrix
