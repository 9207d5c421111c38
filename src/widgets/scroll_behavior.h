#pragma once
// How the program's scroll areas behave: scrolling that stops hard at both
// ends of the content, for grids whose panels scroll together, and plain
// holders of page content that leave the keyboard to the content.

class QAbstractScrollArea;
class QScrollArea;

namespace veltrix {

class CustomScrollBehavior {
 public:
  // Clamps the area's scrolling, kinetic scrolling included, to its content.
  static void apply(QAbstractScrollArea* area);
};

// Makes `area` a plain holder of content: no frame, the content sized to it,
// and no Tab stop of its own. The content's controls take the focus and the
// area scrolls to them; a stop on the area would be a pane a screen reader
// announces without a name and a keyboard user sees nothing happen on.
void setUpContentScroll(QScrollArea* area);

}  // namespace veltrix
