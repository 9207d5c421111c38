/*
 * Builds and paints one note as a card. The constructor lays out header and body once from the
 * details it is given, and those details are not replaced afterwards. Hover, selection and the id
 * of the note being edited then arrive through setters that store a value and call refresh, which
 * swaps the date for the menu and starts the editing animations. Colours, icons and the note's
 * text are set in applyLook, so a change of look can run it again without rebuilding widgets.
 * Button clicks leave the card as signals.
 */
#include "modules/notes/note_card.h"

#include "controllers/note_glyph_codes.h"
#include "modules/notes/photo_grid.h"
#include "widgets/animations.h"
#include "widgets/colors.h"
#include "widgets/friendly_date.h"
#include "widgets/icons.h"
#include "widgets/not_sent_bar.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

#include <QDateTime>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace veltrix {

namespace {
constexpr int kCardPhotoColumns = 8;
constexpr int kPhonePhotoColumns = 6;
// The frame takes longer than the badge below, so the badge has fully faded in while the frame is
// still bouncing.
constexpr int kFrameMs = 500;
constexpr int kBadgeFadeMs = 200;

// What the bar's buttons name: the one kind of the given-up changes.
QString notSentWhat(const std::vector<db::NotSentItem>& items) {
  // An empty list would pass the first check, so callers must hand in at least one item; buildBody
  // does, since it comes here only when notSent holds something.
  const auto same = [&items](db::OutgoingType type) {
    return std::all_of(items.begin(), items.end(), [type](const auto& item) { return item.outgoingType == type; });
  };
  // Only uploads are counted: one gives "photo", three give "photos". An edit together with a
  // deletion matches no single type and falls through to "changes".
  if (same(db::OutgoingType::jobSiteNoteAttachmentUpload))
    return items.size() == 1 ? QStringLiteral("photo") : QStringLiteral("photos");
  if (same(db::OutgoingType::jobSiteNoteUpdate)) return QStringLiteral("edit");
  if (same(db::OutgoingType::jobSiteNoteDelete)) return QStringLiteral("deletion");
  return QStringLiteral("changes");
}

// The glyph is kept as a property and no icon is set here; applyLook reads it back to draw the
// icon in the theme's current colour.
QToolButton* menuButton(char32_t glyph, const QString& name, QWidget* parent) {
  auto* button = namedToolButton(name, parent);
  button->setProperty("glyph", uint(glyph));
  button->setFixedSize(60, 32);
  return button;
}
}  // namespace

NoteCard::NoteCard(const NotesController& notes, NoteDetails details, bool own, bool phone, QWidget* parent)
    : QWidget(parent), notes_(notes), details_(std::move(details)), own_(own) {
  setObjectName(QStringLiteral("noteCard"));
  setAttribute(Qt::WA_Hover);
  auto* column = new QVBoxLayout(this);
  // The first number of each sum is the inset at which paintEvent draws the frame, the second the
  // padding inside it: 24 at the sides, 20 above and below. Change the insets in both places
  // together.
  column->setContentsMargins(12 + 12, 8 + 12, 12 + 12, 8 + 12);
  column->setSpacing(8);
  // Header and body append to the same column, so their order here is the order on screen.
  // setPhone, applyLook and refresh use widgets created by these two calls and must follow them.
  buildHeader();
  buildBody();
  setPhone(phone);
  setAccessibleName(accessibleText());
  applyLook();
  watchLook(this, [this] { applyLook(); });
  refresh();
}

void NoteCard::setPhone(bool phone) {
  // A note without photos has no grid.
  if (photos_) photos_->setColumns(phone ? kPhonePhotoColumns : kCardPhotoColumns);
}

void NoteCard::applyLook() {
  const ThemeData& theme = GlobalTheme::theme();
  for (auto* button : {edit_, delete_}) {
    button->setIcon(glyphIcon(char32_t(button->property("glyph").toUInt()), theme.primaryColorDark, 18));
  }
  // The clock, the mail sign and the text label exist only for notes that need them, so each is
  // checked before use.
  if (clock_) clock_->setPixmap(glyphPixmap(glyphs::clock, withOpacity(material::grey(), 0.4), 11));
  if (mail_) mail_->setPixmap(glyphPixmap(glyphs::error, GlobalTheme::readyStatusColorPrimary, 14));
  if (text_) {
    const auto& note = details_.note;
    // The label shows rich text, so the content is escaped first and line breaks are turned into
    // tags afterwards; the other way round the tags would be escaped too and show as text.
    QString html = note.content.value_or(QString()).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // The mark's colour is written into the HTML, which is why the whole text is composed again on
    // each change of look.
    if (note.isEdited.value_or(false)) {
      html += QStringLiteral(" <span style=\"color:%1\">(edited)</span>").arg(cssColor(theme.disabledColor));
    }
    text_->setText(html);
  }
  update();
}

// Null while the card has no bar, as is removeUnsentButton.
QPushButton* NoteCard::retryButton() const { return notSent_ ? notSent_->retryButton() : nullptr; }

QPushButton* NoteCard::removeUnsentButton() const { return notSent_ ? notSent_->deleteButton() : nullptr; }

bool NoteCard::isUnsentNote() const {
  // Both conditions are needed: a note already synced does not count as unsent, even with a failed
  // send status.
  return details_.note.sendStatus == db::NoteSendStatus::failure && details_.note.syncStatus != SyncStatus::synced;
}

bool NoteCard::isNotSent() const { return isUnsentNote() || !details_.notSent.empty(); }

QString NoteCard::photosWaitFor() const {
  if (isUnsentNote()) return QStringLiteral("the unsent note");
  // The unsent note takes precedence over an unsent edit. Given-up uploads or deletions alone
  // leave the result empty.
  const bool editNotSent = std::any_of(details_.notSent.begin(), details_.notSent.end(), [](const auto& item) {
    return item.outgoingType == db::OutgoingType::jobSiteNoteUpdate;
  });
  return editNotSent ? QStringLiteral("the unsent edit") : QString();
}

QString NoteCard::notSentReason() const {
  QStringList reasons;
  // Reasons keep the order in which they first appear: "Too large", "Locked", "Too large" gives
  // two lines, "Too large" and "Locked".
  for (const auto& item : details_.notSent) {
    if (item.reason && !item.reason->isEmpty() && !reasons.contains(*item.reason)) reasons << *item.reason;
  }
  return reasons.join(QLatin1Char('\n'));
}

void NoteCard::buildHeader() {
  const auto& note = details_.note;
  auto* row = new QHBoxLayout;
  auto* author = new QLabel(note.createdByName.value_or(QStringLiteral("N/A")), this);
  author->setObjectName(QStringLiteral("noteAuthor"));
  setStyleState(author, "own", own_);
  row->addWidget(author);
  // A card of a change not sent waits for the user, not for the outbox: its
  // bar says what was not sent, and its photos' tiles what they wait for.
  const bool pending = !isNotSent() && (note.syncStatus == SyncStatus::pending ||
                                        std::any_of(details_.photos.begin(), details_.photos.end(), [](const auto& p) {
                                          return p.uploadStatus == SyncStatus::pending;
                                        }));
  if (pending) {
    row->addSpacing(6);
    clock_ = glyphLabel(glyphs::clock, withOpacity(material::grey(), 0.4), 11, 0, this);
    clock_->setObjectName(QStringLiteral("pendingClock"));
    clock_->setToolTip(QStringLiteral("Waiting to be sent"));
    clock_->setAccessibleName(QStringLiteral("Waiting to be sent"));
    row->addWidget(clock_);
  }
  row->addStretch(1);
  // The wording is worked out once, while the card is built, and the label keeps it for the card's
  // life.
  const auto when = friendlyDateText(note.createdAt.toQDateTime().toLocalTime(), QDateTime::currentDateTime());
  date_ = new QLabel(when.date + QLatin1Char(' ') + when.time, this);
  date_->setObjectName(QStringLiteral("noteDate"));
  row->addWidget(date_);
  // Menu and date are neighbours at the right end of the row; refresh shows one or the other.
  menu_ = new QWidget(this);
  menu_->setObjectName(QStringLiteral("noteMenu"));
  auto* menuRow = new QHBoxLayout(menu_);
  menuRow->setContentsMargins(0, 0, 0, 0);
  menuRow->setSpacing(0);
  edit_ = menuButton(glyphs::edit, QStringLiteral("Edit note"), menu_);
  delete_ = menuButton(glyphs::trash, QStringLiteral("Delete note"), menu_);
  menuRow->addWidget(edit_);
  menuRow->addWidget(delete_);
  row->addWidget(menu_);
  connect(edit_, &QToolButton::clicked, this, &NoteCard::editRequested);
  connect(delete_, &QToolButton::clicked, this, &NoteCard::deleteRequested);
  if (note.isEmailNote) {
    row->addSpacing(8);
    mail_ = glyphLabel(glyphs::error, GlobalTheme::readyStatusColorPrimary, 14, 0, this);
    mail_->setToolTip(QStringLiteral("E-mail note"));
    mail_->setAccessibleName(QStringLiteral("E-mail note"));
    row->addWidget(mail_);
  }
  // Relies on the constructor having installed a QVBoxLayout before this runs; buildBody makes the
  // same cast.
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void NoteCard::buildBody() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  const auto& note = details_.note;
  const QString content = note.content.value_or(QString());
  if (!content.isEmpty()) {
    // Created without text; applyLook fills it in.
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("noteText"));
    text_->setTextFormat(Qt::RichText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(text_);
  }
  if (!details_.photos.empty()) {
    if (!content.isEmpty()) column->addSpacing(2);
    photos_ = new PhotoGrid(notes_, kCardPhotoColumns, 4, true, QStringLiteral("Photos of the note"), this);
    photos_->setWaitingFor(photosWaitFor());
    photos_->setPhotos(details_.photos);
    column->addWidget(photos_);
    connect(photos_, &PhotoGrid::photoActivated, this, &NoteCard::photoActivated);
  }
  // An unsent note comes first: its bar retries or deletes the whole note, so its signals carry no
  // ids, and any given-up changes add only their reasons.
  if (isUnsentNote()) {
    notSent_ = new NotSentBar(QStringLiteral("note"), this);
    connect(notSent_, &NotSentBar::retryRequested, this, &NoteCard::retryRequested);
    connect(notSent_, &NotSentBar::deleteRequested, this, &NoteCard::removeUnsentRequested);
  } else if (isNotSent()) {
    // The lambdas below copy the ids because this vector ends with the method. Retry and Discard
    // therefore name exactly the changes the card was built with.
    std::vector<std::int64_t> ids;
    for (const auto& item : details_.notSent) ids.push_back(item.itemId);
    notSent_ = new NotSentBar(notSentWhat(details_.notSent), this, QStringLiteral("Discard"));
    connect(notSent_, &NotSentBar::retryRequested, this, [this, ids] { Q_EMIT retryChangesRequested(ids); });
    connect(notSent_, &NotSentBar::deleteRequested, this, [this, ids] { Q_EMIT discardChangesRequested(ids); });
  }
  if (notSent_) {
    notSent_->setReason(notSentReason());
    column->addWidget(notSent_);
  }
  // The badge is in no layout and floats over the card; refresh and paintEvent centre it by hand.
  // It is polished before being sized so that the style sheet's font counts in its size.
  badge_ = new QLabel(QStringLiteral("EDITING"), this);
  badge_->setObjectName(QStringLiteral("noteEditingBadge"));
  badge_->ensurePolished();
  badge_->adjustSize();
  badge_->hide();
}

QString NoteCard::accessibleText() const {
  const auto& note = details_.note;
  const auto when = friendlyDateText(note.createdAt.toQDateTime().toLocalTime(), QDateTime::currentDateTime());
  QString text = note.createdByName.value_or(QStringLiteral("N/A")) + QStringLiteral(", ") + when.date +
                 QLatin1Char(' ') + when.time;
  if (note.content && !note.content->isEmpty()) text += QStringLiteral(": ") + *note.content;
  if (!details_.photos.empty()) text += QStringLiteral(", %1 photo(s)").arg(details_.photos.size());
  if (isNotSent()) text += notSentSuffix(notSentReason());
  return text;
}

// A note with a refused change can be edited again; one never received cannot.
bool NoteCard::isMenuShown() const { return own_ && (hovered_ || selected_) && !editingId_ && !isUnsentNote(); }

void NoteCard::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  refresh();
}

void NoteCard::setHovered(bool hovered) {
  hovered_ = hovered;
  refresh();
}

// The id may belong to any note. Any id hides this card's menu, but only its own id brings the
// frame and badge.
void NoteCard::setEditingNoteId(const std::optional<QString>& id) {
  editingId_ = id;
  refresh();
}

void NoteCard::refresh() {
  const bool menu = isMenuShown();
  menu_->setVisible(menu);
  date_->setVisible(!menu);
  const bool editing = editingId_ == details_.note.jobSiteNoteIdExternal;
  // Runs only when the state flips, so hovering does not restart the animations.
  if (editing != editing_) {
    editing_ = editing;
    badge_->move((width() - badge_->width()) / 2, (height() - badge_->height()) / 2);
    badge_->raise();
    fadeVisible(badge_, editing, kBadgeFadeMs);
    // Starts from the value reached so far: if editing ends at 0.6, the frame goes back from 0.6
    // instead of jumping to 1 first.
    animateValue(this, "editingFrame", editingFrame_, editing ? 1.0 : 0.0, kFrameMs, curves::bounceOut(),
                 [this](double frame) {
                   editingFrame_ = frame;
                   update();
                 });
  }
  update();
}

// The layout answers, so wrapped text and rows of photos count in the card's height.
int NoteCard::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

void NoteCard::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QWidget::enterEvent(event);
}

void NoteCard::leaveEvent(QEvent* event) {
  setHovered(false);
  QWidget::leaveEvent(event);
}

void NoteCard::paintEvent(QPaintEvent*) {
  const ThemeData& theme = GlobalTheme::theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A card of 400 by 100 gets a frame of 376 by 84, starting at 12, 8.
  const QRectF frame = QRectF(rect()).adjusted(12, 8, -12, -8);
  QPainterPath body;
  body.addRoundedRect(frame.adjusted(1, 1, -1, -1), 6, 6);
  painter.fillPath(body, hovered_ ? GlobalTheme::noteCardBackgroundHoverColor : GlobalTheme::noteCardBackgroundColor);
  QColor border = hovered_ ? theme.hoverColor : GlobalTheme::noteCardBorderColor;
  // An e-mail note keeps the primary colour while hovered and only grows stronger, from 0.5 to
  // 0.8.
  if (details_.note.isEmailNote) border = withOpacity(theme.primaryColor, hovered_ ? 0.8 : 0.5);
  painter.setPen(QPen(border, 1));
  painter.drawPath(body);
  // The orange frame of the note being edited comes and goes with a bounce.
  if (editingFrame_ > 0.0) {
    // The animated value is clamped because it serves as an opacity here.
    painter.setPen(QPen(withOpacity(GlobalTheme::noteEditingColor, std::clamp(editingFrame_, 0.0, 1.0)), 2));
    painter.drawRoundedRect(frame, 6, 6);
  }
  // The card may have been resized since refresh placed the badge, so a visible one is centred
  // again.
  if (badge_->isVisible()) badge_->move((width() - badge_->width()) / 2, (height() - badge_->height()) / 2);
}

}  // namespace veltrix
