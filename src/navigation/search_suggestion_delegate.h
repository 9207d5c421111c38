#pragma once
// How a search suggestion is drawn: the kind's mark at the left, the
// identifier over the first subtitle, the buyer or job number over the
// market at the right end, the typed words bold in the match colour, and a
// divider below. Painted per shown row, so the list needs no widget per
// suggestion; every colour is read from the look when drawn.

#include <QColor>
#include <QList>
#include <QStyledItemDelegate>

#include "database/organisation_rows.h"

namespace veltrix {

// The mark of a result's kind: purple for communities, green for builders,
// the theme's primary colour for lots and anything else.
QColor getTypeColor(const db::SearchResult& result);

// A run of a suggestion's text with its look.
struct StyledSpan {
  QString text;
  QColor color;
  bool bold = false;
  bool operator==(const StyledSpan&) const = default;
};

// The text cut at the query's words: matched runs bold in the match colour,
// the others in `plain`.
QList<StyledSpan> styledSpans(const QString& text, const QString& query, const QColor& plain);

// The identifier line of a result, by identifier method: the title, and for
// a lot named by lot and block its address after it.
QList<StyledSpan> identifierSpans(const db::SearchResult& result, const QString& query);

class SearchSuggestionDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace veltrix
