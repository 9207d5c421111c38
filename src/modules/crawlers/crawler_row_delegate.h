#pragma once
// Draws a row of the crawler page's lists: the market chip, then the
// builder's name cut with an ellipsis, the community's name below, a small
// chevron at the end and a thin divider under every row but the last. The
// row of the finding under review is drawn selected. Items without a chip
// (the empty lists' sentences) are drawn as plain text.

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
  };

  using QStyledItemDelegate::QStyledItemDelegate;

  static Parts layOut(const QRect& row, const QModelIndex& index, const QFont& font);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace veltrix
