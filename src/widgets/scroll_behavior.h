#pragma once
// Scrolling that stops hard at both ends of the content, for grids whose
// panels scroll together.

class QAbstractScrollArea;

namespace veltrix {

class CustomScrollBehavior {
 public:
  // Clamps the area's scrolling, kinetic scrolling included, to its content.
  static void apply(QAbstractScrollArea* area);
};

}  // namespace veltrix
