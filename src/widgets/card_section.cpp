#include "widgets/card_section.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "widgets/colors.h"
#include "widgets/scroll_behavior.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

// The wide card's scroll area asks for what its body asks for now: a plain
// scroll area keeps the size its body had when first laid out, so a list
// that grows after loading would stay squeezed behind a scroll bar.
class BodyScroll : public QScrollArea {
 public:
  explicit BodyScroll(QWidget* parent) : QScrollArea(parent) { viewport()->installEventFilter(this); }

  QSize sizeHint() const override {
    const QWidget* body = widget();
    if (!body) return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    const QSize wanted = body->sizeHint().expandedTo(body->minimumSize()).boundedTo(body->maximumSize());
    // As far as a plain scroll area would ask: 36 by 24 lines.
    const int line = fontMetrics().height();
    return (wanted + QSize(frame, frame)).boundedTo(QSize(36 * line, 24 * line));
  }

  // As wide as the body's controls need beside the scroll bar: the card is
  // never squeezed below them, so it never scrolls sideways, where a
  // control would lie out of sight behind the bar.
  QSize minimumSizeHint() const override {
    const QSize plain = QScrollArea::minimumSizeHint();
    const QWidget* body = widget();
    if (!body) return plain;
    const int controls = body->minimumSizeHint().expandedTo(body->minimumSize()).width();
    return {std::max(plain.width(), controls + 2 * frameWidth() + verticalScrollBar()->sizeHint().width()),
            plain.height()};
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The body's new size reaches the viewport, which has no layout to pass it on.
    if (watched == viewport() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

}  // namespace

SectionHeader::SectionHeader(const QString& title, QWidget* label, QWidget* actions, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("sectionHeader"));
  setFixedHeight(48);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, getHeaderColor());
  setPalette(palette);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);
  if (label) {
    row->addWidget(label, 1, Qt::AlignVCenter);
  } else {
    // A title may hold a name of the service's (a team's): it is cut with
    // "…" rather than holding the card, the page or the window wider.
    auto* titleLabel = new ElidingLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("sectionTitle"));
    row->addWidget(titleLabel, 0, Qt::AlignVCenter);
    row->addStretch(1);
  }
  // A custom label replaces the title only: the given buttons stay at the far end.
  if (actions) row->addWidget(actions, 0, Qt::AlignVCenter);
}

CardSection::CardSection(QWidget* body, const QString& title, QWidget* actions, QWidget* labelWidget, QWidget* parent)
    : ResponsiveView(parent), body_(body) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  card_ = new QFrame(this);
  card_->setObjectName(QStringLiteral("cardSection"));
  outer->addWidget(card_);
  cardColumn_ = new QVBoxLayout(card_);
  cardColumn_->setContentsMargins(0, 0, 0, 0);
  cardColumn_->setSpacing(0);
  header_ = new SectionHeader(title, labelWidget, actions, card_);
  cardColumn_->addWidget(header_);
  scroll_ = new BodyScroll(card_);
  setUpContentScroll(scroll_);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CustomScrollBehavior::apply(scroll_);
  cardColumn_->addWidget(scroll_, 1);
  if (body_) body_->setParent(card_);
  initLayout();
}

bool CardSection::bodyScrolls() const { return body_ && scroll_->widget() == body_; }

void CardSection::applyLayout(ResponsiveLayout layout) {
  const bool wide = layout == ResponsiveLayout::desktop;
  setStyleState(card_, "wide", wide);
  if (!body_) return;
  if (wide) {
    cardColumn_->removeWidget(body_);
    scroll_->setWidget(body_);
    scroll_->show();
  } else {
    if (scroll_->widget() == body_) scroll_->takeWidget();
    body_->setParent(card_);
    cardColumn_->addWidget(body_);
    body_->show();
    scroll_->hide();
  }
  setSizePolicy(
      keptPolicy_.value_or(QSizePolicy(QSizePolicy::Preferred, wide ? QSizePolicy::Expanding : QSizePolicy::Maximum)));
}

void CardSection::keepSizePolicy(QSizePolicy policy) {
  keptPolicy_ = policy;
  setSizePolicy(policy);
}

}  // namespace veltrix
