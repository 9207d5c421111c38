#pragma once
// Reads a shown widget tree as a user would see it and lists what is drawn
// wrong: text wider or taller than its room and neither elided nor wrapped
// (a label's, a button's, a column title's, a drop-down's choice),
// a widget reaching out of its parent or over a sibling its layout placed
// beside it, a text box shorter than a line of its font, a horizontal
// scroll bar on a page, and text whose colour against the pixels drawn
// behind it is below WCAG AA; and, when asked, a text cut with "…" that is
// not whole in its tooltip and accessible name, a read-only field showing
// the end of its value, a control a user cannot bring into view (outside
// the window, or outside an ancestor that neither shows nor scrolls to it)
// and a card narrower than its controls need. Each line names the fault's kind, where the
// widget sits and what it shows, so a failure says where to look.
//
//   settleLayouts(window);
//   EXPECT_THAT(test::layoutFaults(page, {.pageScrollsSideways = false}), IsEmpty());

#include <QStringList>

class QRect;
class QWidget;

namespace veltrix::test {

struct LayoutCheck {
  // Whether a scroll area that is not an item view may scroll sideways.
  bool pageScrollsSideways = true;
  // Whether to read the colours of drawn text.
  bool contrast = true;
  // Whether to hold the tree to the rest of the rule as well: every control
  // within the user's reach, a label's text within its room less the style
  // sheet's padding, a text cut with "…" whole in its tooltip and accessible
  // name, a read-only field showing its value's start, no card squeezed.
  bool reachAndWholeText = false;
};

// One line per fault below the root (the root too); each starts with its
// kind: "clipped", "cut", "overflow", "overlap", "out of reach",
// "squeezed", "short box", "side scroll", "contrast".
QStringList layoutFaults(QWidget* root, const LayoutCheck& check = {});

// The strongest contrast any pixel of the area (widget coordinates) has with
// the colour most of the area has: whether a drawn mark stands out at all.
double strongestContrast(QWidget* widget, const QRect& area);

// Processes events until layouts have come to rest: no shown widget's
// layout waits to be redone and the geometry of every shown widget has
// stayed the same over several passes; false when they never do.
bool settleLayouts();
// The same, once every animation of a set length below the shown windows
// (a fade, a slide, a card growing) has ended too: a check or a picture
// reads where the page came to rest, not a step on the way there. One that
// runs for ever (a busy sign) is left.
bool settleForAPicture();

}  // namespace veltrix::test
