/*
 * Shows a lot's note categories as cards on one tab and its photos on another, under a header
 * naming the lot. The constructor builds the widgets first and then subscribes to the controller,
 * whose callbacks fill the title, the card model and the photo grid. Each tab holds a stack that
 * starts on a loading page and moves on with the first delivery. The delegate paints the cards
 * straight from the model's data, while hovering runs from eventFilter through hoverCard into a
 * marker value per row that the delegate keeps. Opening a card or photo, or closing the page, is
 * passed on as a signal.
 */
#include "modules/notes/note_categories_page.h"

#include "controllers/note_glyph_codes.h"
#include "modules/notes/photo_grid.h"
#include "widgets/animations.h"
#include "widgets/colors.h"
#include "widgets/common_identifier.h"
#include "widgets/friendly_date.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

#include <QDateTime>
#include <QEvent>

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace veltrix {

namespace {
constexpr int kCardMargin = 16;
constexpr int kPhoneCardMargin = 8;
constexpr int kMarkerWidth = 4;
constexpr int kCardRadius = 6;
constexpr int kMarkerSlideMs = 200;
constexpr int kCardHeightEmpty = 56;
// Of the 104, 8 go to the gaps around the card and 16 to its padding, leaving 80. The header takes
// 40 and a gap 4, so 36 remain for two preview lines of 13 pixel text.
constexpr int kCardHeightWithNote = 104;
constexpr int kPhotoColumns = 5;
constexpr int kPhotoSpacing = 4;
constexpr int kPhotoInset = 4;

char32_t categoryIcon(NoteCategory category) { return category == NoteCategory::lot ? glyphs::house : glyphs::comment; }

// Used for the accessible text and keeps the note's line breaks; paint composes its own preview,
// where they become spaces.
QString previewText(const db::JobSiteNoteRow& note) {
  return firstName(note.createdByName) + QStringLiteral(":  ") + note.content.value_or(QString());
}
}  // namespace

// The whole model is reset instead of single rows being changed, so the view loses its current
// item on each delivery. The cards must be swapped between the begin and end calls.
void CategoryCardModel::setCards(std::vector<CategoryCardData> cards) {
  beginResetModel();
  cards_ = std::move(cards);
  endResetModel();
}

// A flat list: a valid parent is a card, and cards have no children.
int CategoryCardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(cards_.size()); }

QString CategoryCardModel::accessibleText(const CategoryCardData& card) {
  if (!card.latestNote) return card.label + QStringLiteral(", no notes");
  return card.label + QStringLiteral(". ") + previewText(*card.latestNote);
}

QVariant CategoryCardModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(cards_.size())) return {};
  const auto& card = cards_[std::size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    // The delegate does not draw the display text; the view still uses it for finding a card by
    // typing.
    case Qt::AccessibleTextRole:
      return accessibleText(card);
    case CardRole:
      // Gives only the row, the position of the card in cards().
      return index.row();
    default:
      return {};
  }
}

int CategoryCardDelegate::sideMargin() const { return phone_ ? kPhoneCardMargin : kCardMargin; }

void CategoryCardDelegate::setMarker(int row, double shown) {
  // Only rows with something to show are kept, so a marker that has slid out completely leaves no
  // entry and marker() answers 0 for it.
  if (shown <= 0.0) {
    markers_.erase(row);
  } else {
    markers_[row] = shown;
  }
}

double CategoryCardDelegate::marker(int row) const {
  const auto it = markers_.find(row);
  return it == markers_.end() ? 0.0 : it->second;
}

QSize CategoryCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The cast needs the index to come directly from a CategoryCardModel. A proxy model between it
  // and the view would break this method and paint.
  const auto* model = static_cast<const CategoryCardModel*>(index.model());
  const auto& card = model->cards()[std::size_t(index.row())];
  // The height depends on the latest note alone, not on the phone setting.
  return {option.rect.width(), card.latestNote ? kCardHeightWithNote : kCardHeightEmpty};
}

void CategoryCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const auto* model = static_cast<const CategoryCardModel*>(index.model());
  const auto& card = model->cards()[std::size_t(index.row())];
  const ThemeData& theme = GlobalTheme::theme();
  const bool focused = option.state & QStyle::State_HasFocus;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // The 4 pixels above and below each card put neighbouring cards 8 apart.
  const QRect box = option.rect.adjusted(sideMargin(), 4, -sideMargin(), -4);
  QPainterPath path;
  path.addRoundedRect(box, kCardRadius, kCardRadius);
  painter->fillPath(path, GlobalTheme::categoryCardBackground);
  if (focused) paintFocusRing(*painter, QRectF(box), kCardRadius);
  // Left edge marker: fixed in the primary colour with a note; without, the
  // disabled colour slides in from outside the card while hovered.
  const double shown = card.latestNote ? 1.0 : marker(index.row());
  if (shown > 0.0) {
    // A save of its own, so that the clip ends with the marker and does not cut what is drawn
    // after it.
    painter->save();
    painter->setClipPath(path);
    // With the box starting at 16 and shown at 0.5, left is 16 - 4 + 2 = 14: the clip hides the
    // first two pixels and the other two show.
    const int left = box.left() - kMarkerWidth + int(std::lround(kMarkerWidth * shown));
    painter->fillRect(QRect(left, box.top(), kMarkerWidth, box.height()),
                      card.latestNote ? theme.primaryColor : theme.disabledColor);
    painter->restore();
  }
  const QRect content = box.adjusted(16, 8, -16, -8);
  const QPixmap icon =
      glyphPixmap(categoryIcon(card.category), card.latestNote ? theme.primaryColor : theme.disabledColor,
                  card.category == NoteCategory::lot ? 22 : 20);
  const int headerHeight = 40;
  painter->drawPixmap(content.left(), content.top() + (headerHeight - icon.height()) / 2, icon);
  QFont title = option.font;
  title.setPixelSize(15);
  title.setWeight(card.category == NoteCategory::lot ? QFont::Bold : QFont::Medium);
  painter->setFont(title);
  painter->setPen(GlobalTheme::noteCategoryLabelColor);
  // Half the width, which leaves the right side of the header to the date.
  const QRect titleRect(content.left() + icon.width() + 20, content.top(), content.width() / 2, headerHeight);
  painter->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, card.label);
  if (card.category == NoteCategory::lot) {
    QFont small = title;
    small.setPixelSize(10);
    small.setWeight(QFont::ExtraBold);
    painter->setFont(small);
    painter->setPen(GlobalTheme::noteCategoryLotSecondaryColor);
    // Measured in the title's font, not the small one: a label 40 wide puts the second text 56
    // past the start of the title. The rectangle also reaches 200 further right than the title's.
    const int labelWidth = QFontMetrics(title).horizontalAdvance(card.label);
    painter->drawText(titleRect.adjusted(labelWidth + 16, 0, 200, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      QStringLiteral("GENERAL NOTES"));
  }
  // Taken afresh from the option, because the title fonts above carry their own weights.
  QFont regular = option.font;
  regular.setPixelSize(13);
  painter->setFont(regular);
  const QRect headerRight(content.left(), content.top(), content.width(), headerHeight);
  if (card.latestNote) {
    const auto text =
        friendlyDateText(card.latestNote->createdAt.toQDateTime().toLocalTime(), QDateTime::currentDateTime());
    painter->setPen(theme.disabledColor);
    painter->drawText(headerRight, Qt::AlignVCenter | Qt::AlignRight, text.date + QLatin1Char(' ') + text.time);
    // Preview: two lines at most, cut with an ellipsis.
    const QRect preview(content.left(), content.top() + headerHeight + 4, content.width() - 24,
                        content.height() - headerHeight - 4);
    // Must stay the exact start of the text drawn below, since its length picks out the part
    // painted again in the name's colour.
    const QString name = firstName(card.latestNote->createdByName) + QStringLiteral(":  ");
    QString body = card.latestNote->content.value_or(QString());
    // A line break in the note would use up one of the two lines, so it becomes a space.
    body.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetrics metrics(regular);
    // The text is cut as if it were one line twice the preview's width, less four average
    // characters for the room that wrapping wastes. At a width of 300 and an average of 7 that is
    // 600 - 28 = 572.
    const QString elided =
        metrics.elidedText(name + body, Qt::ElideRight, preview.width() * 2 - metrics.averageCharWidth() * 4);
    QTextOption wrap;
    // A word longer than the line is broken instead of running out of the preview.
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter->setPen(GlobalTheme::noteCategoryPreviewColor);
    painter->drawText(preview, elided, wrap);
    painter->setPen(GlobalTheme::notePreviewUserNameColor);
    // The name is painted over the start of the same text, from the same corner, so the letters
    // coincide. It is taken from the elided string, so a name cut short keeps its ellipsis.
    painter->drawText(preview, Qt::AlignLeft | Qt::AlignTop, elided.left(name.size()));
    const QPixmap chevron = glyphPixmap(glyphs::chevronRight, GlobalTheme::noteCategoryChevron, 14);
    painter->drawPixmap(content.right() - chevron.width(), preview.center().y() - chevron.height() / 2, chevron);
  } else {
    const QPixmap chevron = glyphPixmap(glyphs::chevronRight, GlobalTheme::noteCategoryChevron, 14);
    // Without a preview the chevron is centred on the header; with one, on the preview.
    painter->drawPixmap(content.right() - chevron.width(), content.top() + (headerHeight - chevron.height()) / 2,
                        chevron);
  }
  painter->restore();
}

NoteCategoriesPage::NoteCategoriesPage(NotesController& controller, QString lotId, QWidget* parent)
    : QWidget(parent), controller_(controller), lotId_(std::move(lotId)) {
  setObjectName(QStringLiteral("noteCategories"));
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Both build calls must come before the column is filled, and before bindController and
  // applyLook, which use the widgets they create.
  buildHeader();
  buildTabs();
  column->addWidget(header_);
  column->addWidget(tabs_);
  column->addWidget(tabStack_, 1);
  bindController();
  applyLook();
  watchLook(this, [this] { applyLook(); });
}

void NoteCategoriesPage::applyLook() {
  const ThemeData& theme = GlobalTheme::theme();
  close_->setIcon(glyphIcon(glyphs::close, theme.disabledColor, 18));
  // The indexes follow the order in which buildTabs adds the tabs.
  tabs_->setTabIcon(0, glyphIcon(glyphs::comment, theme.primaryColor, 16));
  tabs_->setTabIcon(1, glyphIcon(glyphs::image, theme.primaryColor, 16));
}

void NoteCategoriesPage::setPhone(bool phone) {
  if (phone == phone_) return;
  phone_ = phone;
  delegate_->setPhone(phone);
  close_->setVisible(!phone);
  auto* row = static_cast<QHBoxLayout*>(header_->layout());
  // setTitle applies the same alignment and stretch to each new title, so a change here belongs
  // there too.
  row->setAlignment(title_, phone ? Qt::AlignHCenter : Qt::Alignment());
  row->setStretchFactor(title_, phone ? 0 : 1);
  // A repaint is enough: the phone setting alters the cards' side margins but not their heights.
  cards_->viewport()->update();
}

// Row -1 stands for no card. Going from row 1 to row 2 slides marker 1 out and marker 2 in at the
// same time.
void NoteCategoriesPage::hoverCard(int row) {
  if (row == hoveredRow_) return;
  auto slide = [this](int card, double to) {
    // Each row has its own animation name, so one card's slide does not take the place of
    // another's.
    const QByteArray name = "marker" + QByteArray::number(card);
    // Starts from the marker's present value, so a card left halfway through slides back from
    // there. Cards with a note get values too, but paint shows their marker in full regardless.
    animateValue(cards_, name.constData(), delegate_->marker(card), to, kMarkerSlideMs, QEasingCurve::Linear,
                 [this, card](double shown) {
                   delegate_->setMarker(card, shown);
                   cards_->viewport()->update();
                 });
  };
  if (hoveredRow_ >= 0) slide(hoveredRow_, 0.0);
  hoveredRow_ = row;
  if (row >= 0) slide(row, 1.0);
}

bool NoteCategoriesPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cards_->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      // Over empty space indexAt gives an invalid index, whose row is -1, which has the same
      // effect as leaving the list.
      hoverCard(cards_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row());
    } else if (event->type() == QEvent::Leave) {
      hoverCard(-1);
    }
  }
  // The events are only watched, not consumed, so the view still handles them itself.
  return QWidget::eventFilter(watched, event);
}

void NoteCategoriesPage::buildHeader() {
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("notesHeader"));
  header_->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(16, 8, 8, 8);
  // An empty label holds the place until setTitle puts the lot's identifier there.
  title_ = new QLabel(header_);
  row->addWidget(title_, 1);
  close_ = namedToolButton(QStringLiteral("Close notes"), header_);
  close_->setObjectName(QStringLiteral("closeNotes"));
  row->addWidget(close_);
  connect(close_, &QToolButton::clicked, this, &NoteCategoriesPage::closeRequested);
}

void NoteCategoriesPage::buildTabs() {
  tabs_ = new QTabBar(this);
  tabs_->setAccessibleName(QStringLiteral("Notes and photos"));
  tabs_->addTab(QStringLiteral("Notes"));
  tabs_->addTab(QStringLiteral("Photos"));
  tabs_->setExpanding(true);
  keepTabFocusWithBar(tabs_);
  tabStack_ = new QStackedWidget(this);

  notesStack_ = new QStackedWidget(tabStack_);
  notesStack_->addWidget(buildSectionLoading(notesStack_));
  cards_ = new QListView(notesStack_);
  cards_->setObjectName(QStringLiteral("categoryCards"));
  cards_->setAccessibleName(QStringLiteral("Note categories"));
  cards_->setFrameShape(QFrame::NoFrame);
  // Without tracking, moves would arrive only while a mouse button is held, and hovering would go
  // unnoticed.
  cards_->setMouseTracking(true);
  cards_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The viewport, not the list itself, receives the mouse events.
  cards_->viewport()->installEventFilter(this);
  cardModel_ = new CategoryCardModel(cards_);
  cards_->setModel(cardModel_);
  delegate_ = new CategoryCardDelegate(cards_);
  cards_->setItemDelegate(delegate_);
  keepItemFocusWithView(cards_);
  notesStack_->addWidget(cards_);
  auto openCard = [this](const QModelIndex& index) {
    const auto& card = cardModel_->cards()[std::size_t(index.row())];
    Q_EMIT categoryOpened(card.category, card.label);
  };
  connect(cards_, &QListView::clicked, this, openCard);
  connect(cards_, &QListView::activated, this, openCard);

  photosStack_ = new QStackedWidget(tabStack_);
  // The order matters: bindController picks these pages by number, 0 for loading, 1 for empty and
  // 2 for the grid.
  photosStack_->addWidget(buildSectionLoading(photosStack_));
  photosStack_->addWidget(buildSectionEmpty(photosStack_, glyphs::image, QStringLiteral("No photos attached.")));
  photos_ = new PhotoGrid(controller_, kPhotoColumns, kPhotoSpacing, false, QStringLiteral("Photos of the lot"),
                          photosStack_, kPhotoInset);
  photosStack_->addWidget(photos_);
  connect(photos_, &PhotoGrid::photoActivated, this, &NoteCategoriesPage::photoOpened);

  // Added in the order of the tabs, because the tab's index selects the page directly.
  tabStack_->addWidget(notesStack_);
  tabStack_->addWidget(photosStack_);
  connect(tabs_, &QTabBar::currentChanged, tabStack_, &QStackedWidget::setCurrentIndex);
}

void NoteCategoriesPage::bindController() {
  lotWatch_ = controller_.watchLot(lotId_, [this](const std::optional<db::JobSiteGridData>& lot) { setTitle(lot); });
  cardsWatch_ = controller_.streamNoteCategories(lotId_, [this](std::vector<CategoryCardData> cards) {
    cardModel_->setCards(std::move(cards));
    // Happens on every delivery, even one without cards; there is no empty page on this tab.
    notesStack_->setCurrentWidget(cards_);
  });
  photosWatch_ = controller_.streamAllJobSiteAttachments(lotId_, [this](std::vector<api::PreviewImageModel> photos) {
    // The page is chosen before the photos are moved into the grid, as the moved-from list can no
    // longer be relied on to tell whether there were any.
    photosStack_->setCurrentIndex(photos.empty() ? 1 : 2);
    photos_->setPhotos(std::move(photos));
  });
}

void NoteCategoriesPage::setTitle(const std::optional<db::JobSiteGridData>& lot) {
  // Without a lot the title shown so far stays.
  if (!lot) return;
  // The lot's queued edit shows as the grid shows it.
  const db::ShownLotName name = db::shownLotName(*lot);
  // Each delivery builds a new title widget and puts it in the old one's place in the header row.
  auto* replacement =
      new CommonIdentifier(true, name.identifierMethod, name.identifier, name.jobAddress, name.buyerName, 20, header_);
  replacement->setAccessibleName(QStringLiteral("Notes of ") + name.identifier);
  header_->layout()->replaceWidget(title_, replacement);
  static_cast<QHBoxLayout*>(header_->layout())->setAlignment(replacement, phone_ ? Qt::AlignHCenter : Qt::Alignment());
  static_cast<QHBoxLayout*>(header_->layout())->setStretchFactor(replacement, phone_ ? 0 : 1);
  title_->deleteLater();
  // setPhone and the next delivery work through title_, so it must point to the new widget before
  // the old one is gone.
  title_ = replacement;
}

}  // namespace veltrix
