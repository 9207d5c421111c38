#pragma once
// Draws a row of the crawler page's lists: the market chip, then the
// builder's name, the community's name below, a small chevron at the end and
// a thin divider under every row but the last. No text is cut mid-letter: a
// builder's name too long to stand beside the chip goes on a line of its own,
// ending in "…" where that line is too short for it, and the community's name
// takes up to two lines, the last ending in "…" (the item's text and tooltip
// keep both whole); the chip's text wraps inside it. The row's height
// follows the list's width. The row of the finding under review is drawn
// selected. Items without a chip (the empty lists' sentences) are drawn as
// plain text.

#include <QFont>
#include <QStyledItemDelegate>

namespace veltrix {

class CrawlerRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // The item's parts, beside its display text (what screen readers read).
  enum Role { chipRole = Qt::UserRole + 10, builderRole, communityRole, selectedRole };

  // Where the parts of a row go within its rectangle, and the texts as drawn.
  struct Parts {
    QRect chip;
    QRect builder;
    QRect community;
    QRect chevron;
    QString chipText;
    QString builderText;
    QString communityText;
    QFont chipFont;
    QFont builderFont;
    QFont communityFont;
    // The lowest edge of the row's content, its padding below not counted.
    int bottom = 0;
  };

  using QStyledItemDelegate::QStyledItemDelegate;

  // Lays the row out at the width of the given rectangle, from its top; the
  // parts may reach below it when the rectangle is lower than the row needs.
  static Parts layOut(const QRect& row, const QModelIndex& index, const QFont& font);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace veltrix
