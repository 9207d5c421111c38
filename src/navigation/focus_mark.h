#pragma once
// Where the keyboard was on a page, told in terms that outlive the page:
// a page left for another is dropped and built anew when the user comes
// back, so the mark names the control (its class, object and accessible
// names, and which of the alike it was) and, inside a list or grid, the
// row it stood on (by the row's text, else its number). Coming back, the
// control gets the focus again; when it is gone, the list it was in, on
// the same row once the rows have come; when that is gone too, nothing
// (the caller gives the page its usual first control).

#include <QVariantMap>

class QWidget;

namespace veltrix {

// The mark of `focus`, a widget on `page`; empty when it is not on it.
QVariantMap focusMarkOf(const QWidget* page, const QWidget* focus);
// Gives the focus to what the mark names on the rebuilt `page`; false when
// neither the control nor its list is there.
bool returnFocusTo(QWidget* page, const QVariantMap& mark);

}  // namespace veltrix
