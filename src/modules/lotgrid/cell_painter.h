#pragma once
// Draws the content of one lot cell of a column: the status icon with its
// label and date, the trade icons, check boxes, dates and the pending-edit
// corner triangle. Shared by every place that shows a lot's statuses.

#include <QColor>
#include <QRect>

#include "database/lot_grid_row.h"
#include "modules/common/column_definitions.h"
#include "widgets/not_sent_bar.h"

class QPainter;

namespace veltrix {

// The red accent of a value that is queued but not sent.
inline const QColor kPendingMarkColor = QColor(255, 82, 82);
inline constexpr int kPendingMarkSize = 12;

// The right triangle in the top-right corner of `rect`.
void paintPendingMark(QPainter& painter, const QRect& rect);
// What the cell's edit waits for: the not-sent mark (a larger deep red
// corner with a white "!") over a value the service refused, the pending
// mark over one still queued, else nothing.
void paintEditMark(QPainter& painter, const QRect& rect, const ColumnDefinition& column, const db::LotGridRow& row);

// A lot whose creation was given up: "Not sent" in white on a deep red chip
// (kNotSentMarkColor).
inline constexpr char kNotSentChipText[] = "Not sent";
// Paints the chip at the right end of `area`, centred in its height, and
// returns what is left of `area` beside it.
QRect paintNotSentChip(QPainter& painter, const QRect& area);

// The status, HVAC, Order Entry and Lot Complete content of a lot's cell.
void paintColumnCell(QPainter& painter, const QRect& rect, const ColumnDefinition& column, const db::LotGridRow& row,
                     bool wideWindow);

// The speech bubble of a lot's notes button, centred in `button`.
void paintNotesBubble(QPainter& painter, const QRect& button, const QColor& color);

// Where the clear button of a Lot Complete cell that shows a date stands.
QRect lotCompleteClearRect(const QRect& cell);

// A filled dot of a status in editors and drop-downs; the hollow ring for "...".
void paintStatusDot(QPainter& painter, const QRectF& rect, const StatusChoice& choice);

}  // namespace veltrix
