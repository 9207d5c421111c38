#include "widgets/detail_body.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include "widgets/scroll_behavior.h"

namespace veltrix {

namespace {

// A page's own hide survives the card's moves between arrangements.
bool explicitlyHidden(const QWidget* widget) {
  return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

}  // namespace

DetailBody::DetailBody(QWidget* parent) : ResponsiveView(parent) {
  setObjectName(QStringLiteral("detailBody"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  wideHolder_ = new QWidget(this);
  wideHolder_->setObjectName(QStringLiteral("detailBodyColumns"));
  // The columns' cards scroll their own bodies, so the columns need no size
  // of their own from the window. Without this, a card that switches to its
  // tall one-list form before the body moves it (each follows the window's
  // resize on its own) would grow the window, or squeeze the card's rows
  // where the window cannot grow; and the columns' width would keep a
  // narrowing window from reaching the one-list widths.
  wideHolder_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  wideRow_ = new QHBoxLayout(wideHolder_);
  column->addWidget(wideHolder_);

  narrowScroll_ = new QScrollArea(this);
  narrowScroll_->setObjectName(QStringLiteral("detailBodyScroll"));
  narrowScroll_->setProperty("transparent", true);
  setUpContentScroll(narrowScroll_);
  narrowScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CustomScrollBehavior::apply(narrowScroll_);
  auto* narrowContent = new QWidget;
  narrowContent->setObjectName(QStringLiteral("detailBodyList"));
  narrowColumn_ = new QVBoxLayout(narrowContent);
  narrowScroll_->setWidget(narrowContent);
  column->addWidget(narrowScroll_);

  park_ = new QWidget(this);
  park_->hide();
  setSpacing(spacing_);
}

void DetailBody::setSpacing(int pixels) {
  spacing_ = pixels;
  wideRow_->setContentsMargins(pixels, pixels, pixels, pixels);
  wideRow_->setSpacing(pixels);
  narrowColumn_->setContentsMargins(pixels, pixels, pixels, pixels);
  narrowColumn_->setSpacing(pixels);
}

QWidget* DetailBody::gap(int pixels) {
  auto* space = new QWidget;
  space->setFixedHeight(pixels);
  return space;
}

void DetailBody::setCards(const QList<Column>& wide, const QList<QWidget*>& narrow) {
  wide_ = wide;
  narrow_ = narrow;
  QList<QPointer<QWidget>> known;
  for (const Column& c : wide_) {
    for (QWidget* card : c.cards) known.append(card);
  }
  for (QWidget* card : narrow_) known.append(card);
  // Cards of an earlier set that the page keeps go out of sight.
  for (const QPointer<QWidget>& old : known_) {
    if (old && !known.contains(old) && old->parentWidget() != park_) old->setParent(park_);
  }
  known_ = known;
  if (!started_) {
    started_ = true;
    initLayout();
  } else {
    applyLayout(currentLayout());
  }
}

bool DetailBody::isArranged(const QWidget* widget) const {
  if (isWide()) {
    for (const Column& c : wide_) {
      if (c.cards.contains(widget)) return true;
    }
    return false;
  }
  return narrow_.contains(widget);
}

void DetailBody::applyLayout(ResponsiveLayout layout) {
  // Moving the cards moves the focused control out of the window for a
  // moment; the keyboard stays with it.
  const QPointer<QWidget> focus = QApplication::focusWidget();
  const bool hadFocus = focus && isAncestorOf(focus);
  clearArrangement();
  if (layout == ResponsiveLayout::desktop) {
    arrangeWide();
  } else {
    arrangeNarrow();
  }
  wideHolder_->setVisible(layout == ResponsiveLayout::desktop);
  narrowScroll_->setVisible(layout != ResponsiveLayout::desktop);
  if (hadFocus && focus && isAncestorOf(focus) && QApplication::focusWidget() != focus) {
    // The cards show once the event loop turns.
    QTimer::singleShot(0, focus, [focus] {
      if (focus->isVisible()) focus->setFocus(Qt::OtherFocusReason);
    });
  }
  Q_EMIT arranged(layout);
}

void DetailBody::clearArrangement() {
  const auto empty = [](QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) delete item;
  };
  empty(narrowColumn_);
  for (const QPointer<QWidget>& holder : columnHolders_) {
    if (holder) empty(holder->layout());
  }
  empty(wideRow_);
  // Cards leave their column before the columns go, so none is deleted with them.
  for (const QPointer<QWidget>& card : known_) {
    if (!card) continue;
    const bool hidden = explicitlyHidden(card);
    card->setParent(park_);
    card->setVisible(!hidden);
  }
  for (const QPointer<QWidget>& holder : columnHolders_) delete holder.data();
  columnHolders_.clear();
}

void DetailBody::arrangeWide() {
  for (const Column& c : wide_) {
    auto* holder = new QWidget(wideHolder_);
    holder->setObjectName(QStringLiteral("detailBodyColumn"));
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing_);
    for (QWidget* card : c.cards) place(stack, card);
    wideRow_->addWidget(holder, c.share);
    holder->show();
    columnHolders_.append(holder);
  }
}

void DetailBody::arrangeNarrow() {
  for (QWidget* card : narrow_) place(narrowColumn_, card);
  narrowColumn_->addStretch(1);
}

void DetailBody::place(QBoxLayout* layout, QWidget* card, int stretch) {
  const bool hidden = explicitlyHidden(card);
  layout->addWidget(card, stretch);
  // Shown now rather than on the next turn of the event loop, as a layout would.
  card->setVisible(!hidden);
}

}  // namespace veltrix
