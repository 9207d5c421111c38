#pragma once
// A section header that stays at the top of the scrolling region while the
// rest of its card is in view, as lists with section headers do, and leaves
// with the card once the card's end scrolls past. The header keeps its place
// in its card's layout; while held it is only drawn lower, over the card's
// rows, so focus order and accessible names stay as they are.
//
// Whichever scroll area holds the card at the time is followed, so a card
// moved between a page's wide and narrow arrangements keeps the behaviour.

class QWidget;

namespace veltrix {

// The header must be laid out by its parent's own layout (a card's column).
void keepHeaderInView(QWidget* header);

}  // namespace veltrix
