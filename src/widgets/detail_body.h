#pragma once
// The body of a detail page: the page's cards in two arrangements, chosen by
// the window's width. On a desktop-wide window the cards stand in columns
// side by side, each column a stack of cards sharing its height (the cards
// scroll their own bodies); on tablet and phone widths they form one
// scrolling column in the page's reading order.
//
// How to use it: make the cards, then call `setCards` with the wide columns
// and the narrow order. A widget may stand in only one of the two
// arrangements; in the other it is kept out of sight (a configuration card
// with tabs on wide windows, a delete button on narrow ones). A widget that
// the wide arrangement keeps inside another card (a tab page) is put back
// there by the page on `arranged`. Calling `setCards` again (a new selection
// with new cards) arranges the new cards at once.

#include <QList>
#include <QPointer>

#include "widgets/screen.h"

class QBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace veltrix {

class DetailBody : public ResponsiveView {
  Q_OBJECT

 public:
  // One column of the wide arrangement: its cards top to bottom and its
  // share of the width.
  struct Column {
    QList<QWidget*> cards;
    int share = 1;
  };

  explicit DetailBody(QWidget* parent = nullptr);

  void setCards(const QList<Column>& wide, const QList<QWidget*>& narrow);
  // The space around the cards and between them (8 unless set).
  void setSpacing(int pixels);

  bool isWide() const { return currentLayout() == ResponsiveLayout::desktop; }
  // The scrolling region of the narrow arrangement.
  QScrollArea* narrowScroll() const { return narrowScroll_; }
  // Whether the widget stands in the arrangement shown.
  bool isArranged(const QWidget* widget) const;

  // A fixed gap between two cards of the narrow column.
  static QWidget* gap(int pixels);

 Q_SIGNALS:
  // After each arrangement: the page puts back what lives elsewhere.
  void arranged(ResponsiveLayout layout);

 protected:
  void applyLayout(ResponsiveLayout layout) override;

 private:
  void clearArrangement();
  void arrangeWide();
  void arrangeNarrow();
  // Adds a card to a layout of the body, keeping a page's explicit hide.
  void place(QBoxLayout* layout, QWidget* card, int stretch = 0);

  QList<Column> wide_;
  QList<QWidget*> narrow_;
  QList<QPointer<QWidget>> known_;
  QList<QPointer<QWidget>> columnHolders_;
  QWidget* wideHolder_;
  QBoxLayout* wideRow_;
  QScrollArea* narrowScroll_;
  QVBoxLayout* narrowColumn_;
  QWidget* park_;
  int spacing_ = 8;
  bool started_ = false;
};

}  // namespace veltrix
