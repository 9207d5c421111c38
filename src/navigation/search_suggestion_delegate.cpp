/*
 * Paints a suggestion row straight from the model's result and query. The texts are first cut into
 * styled spans, matched words bold, and drawSpans() then sets each run on one line, measuring with
 * the same fonts it draws with. sizeHint() and paint() share the padding constants and
 * lineHeight(), so a change to the row's layout has to be made in both.
 */
#include "navigation/search_suggestion_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include "controllers/search_terms.h"
#include "navigation/search_suggestions_model.h"
#include "widgets/colors.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kMarkWidth = 4;
constexpr int kMarkGap = 14;
constexpr int kEndPadding = 8;
constexpr int kLinePadding = 6;
constexpr int kDividerIndent = 22;
constexpr int kDividerHeight = 1;
constexpr int kDividerAlpha = 100;
constexpr int kLines = 2;
const QString kAddressGap = QStringLiteral("  ");

// The width of the spans in `font`, bold where a span says so.
int spansWidth(const QList<StyledSpan>& spans, const QFont& font) {
  // Bold text usually has other advances than plain text, so each span is measured with the font
  // it will be drawn in.
  QFont bold = font;
  bold.setBold(true);
  const QFontMetrics plainMetrics(font);
  const QFontMetrics boldMetrics(bold);
  int width = 0;
  for (const StyledSpan& span : spans) {
    width += (span.bold ? boldMetrics : plainMetrics).horizontalAdvance(span.text);
  }
  return width;
}

// Draws the spans on one line of `line`, from its left or, when they fit,
// against its right end; what does not fit ends in an ellipsis.
void drawSpans(QPainter* painter, const QRect& line, const QList<StyledSpan>& spans, const QFont& font,
               Qt::Alignment alignment) {
  const int width = spansWidth(spans, font);
  int x = line.left();
  // QRect::right() is the last pixel inside, hence the + 1. A line from 100 to 299 with spans 50
  // wide starts at 250. Spans too wide for the line start at the left instead, so the ellipsis
  // falls at their end.
  if (alignment & Qt::AlignRight && width <= line.width()) x = line.right() + 1 - width;
  for (const StyledSpan& span : spans) {
    QFont spanFont = font;
    spanFont.setBold(span.bold);
    const QFontMetrics metrics(spanFont);
    // What is left of the line after the spans already drawn; once nothing is left, the remaining
    // spans are skipped.
    const int room = line.right() + 1 - x;
    if (room <= 0) break;
    QString shown = span.text;
    if (metrics.horizontalAdvance(shown) > room) shown = metrics.elidedText(shown, Qt::ElideRight, room);
    painter->setFont(spanFont);
    painter->setPen(span.color);
    painter->drawText(QRect(x, line.top(), room, line.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      shown);
    x += metrics.horizontalAdvance(shown);
  }
}

// The taller of both weights, so a line has room for matched words whichever runs are bold.
int lineHeight(const QFont& font) {
  QFont bold = font;
  bold.setBold(true);
  return std::max(QFontMetrics(font).height(), QFontMetrics(bold).height());
}

}  // namespace

QColor getTypeColor(const db::SearchResult& result) {
  if (result.resultType == 2) return GlobalTheme::searchCommunityMarkColor;
  if (result.resultType == 3) return GlobalTheme::searchBuilderMarkColor;
  return GlobalTheme::theme().primaryColor;
}

QList<StyledSpan> styledSpans(const QString& text, const QString& query, const QColor& plain) {
  QList<StyledSpan> spans;
  for (const HighlightSpan& span : highlightForSearchQuery(text, query)) {
    spans.append({span.text, span.highlighted ? GlobalTheme::searchMatchColor : plain, span.highlighted});
  }
  return spans;
}

QList<StyledSpan> identifierSpans(const db::SearchResult& result, const QString& query) {
  switch (result.identifierMethod) {
    case IdentifierMethod::manual:
    case IdentifierMethod::address:
      return styledSpans(result.title, query, GlobalTheme::searchPrimaryColor);
    case IdentifierMethod::lotBlock: {
      QList<StyledSpan> spans = styledSpans(result.title, query, GlobalTheme::searchPrimaryColor);
      // Title and address are highlighted separately, so a match can't run across the gap. Title
      // "Lot 4" with address "12 Elm" reads "Lot 4  12 Elm", the address in the secondary colour.
      if (result.jobAddress) {
        spans.append({kAddressGap, GlobalTheme::searchSecondary, false});
        spans.append(styledSpans(*result.jobAddress, query, GlobalTheme::searchSecondary));
      }
      return spans;
    }
    // Other methods give no spans, which leaves the identifier line blank while the rest of the
    // row is still drawn.
    default:
      return {};
  }
}

QSize SearchSuggestionDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // Two lines, padding above and below, and the divider: with a line height of 16 this is 12 + 32
  // + 1 = 45. The width is 0 because paint() fits the texts into whatever width the row is given.
  return {0, 2 * kLinePadding + kLines * lineHeight(option.font) + kDividerHeight};
}

void SearchSuggestionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const auto* model = qobject_cast<const SearchSuggestionsModel*>(index.model());
  // The result and the query come from this model type alone; with another model the row is left
  // unpainted.
  if (!model) return;
  // The row's background (hover, the chosen row) as the style draws it, without its text.
  QStyleOptionViewItem background = option;
  // This fills in the model's display text, which has to be cleared again or the style would draw
  // it underneath the spans.
  initStyleOption(&background, index);
  background.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

  const db::SearchResult& result = model->result(index.row());
  const QString& query = model->query();
  const QColor hint = GlobalTheme::theme().hintColor;
  const QRect row = option.rect;
  // The last pixel row above the divider. In a row from 0 to 44 it is 43: the mark fills 0 to 43
  // and the divider lies on 44.
  const int contentBottom = row.bottom() - kDividerHeight;
  painter->save();
  painter->fillRect(QRect(row.left(), row.top(), kMarkWidth, contentBottom - row.top() + 1), getTypeColor(result));

  const int left = row.left() + kMarkWidth + kMarkGap;
  // Both halves get the same width. For a row from 0 to 499, left is 18 and half is (499 - 8 - 18
  // + 1) / 2 = 237, so the left texts cover 18 to 254 and the right ones 255 to 491.
  const int half = (row.right() - kEndPadding - left + 1) / 2;
  const int height = lineHeight(option.font);
  const QRect first(left, row.top() + kLinePadding, half, height);
  const QRect second = first.translated(0, height);
  drawSpans(painter, first, identifierSpans(result, query), option.font, Qt::AlignLeft);
  drawSpans(painter, second, styledSpans(result.subtitle1, query, hint), option.font, Qt::AlignLeft);
  QRect end = first.translated(half, 0);
  // With a subtitle4, subtitle3 moves down to the second line; without one it takes the first line
  // itself.
  if (result.subtitle4) {
    drawSpans(painter, end, styledSpans(*result.subtitle4, query, hint), option.font, Qt::AlignRight);
    end.translate(0, height);
  }
  drawSpans(painter, end, styledSpans(result.subtitle3, query, hint), option.font, Qt::AlignRight);

  painter->fillRect(QRect(row.left() + kDividerIndent, contentBottom + 1, row.right() - row.left() - kDividerIndent + 1,
                          kDividerHeight),
                    withAlpha(GlobalTheme::theme().dividerColor, kDividerAlpha));
  painter->restore();
}

}  // namespace veltrix
