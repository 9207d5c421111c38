/*
 * Builds the parts of a page: a frame stacking header, body and footer, two kinds of top bar, and
 * a footer with a status text and an action. The bars lay out their children once in the
 * constructor and afterwards change texts, fonts, margins and visibility in place. The header
 * follows the window's layout and, when made from a glyph, the look. The footer follows the
 * window's width and, if it is for online use, the shared online state, which decides whether the
 * action or the offline notice shows.
 */
#include "widgets/content_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kStatusPixels = 12;

// Changes a copy of the label's own font, so family and weight stay, and returns the label in its
// own type so that the call can wrap its creation.
template <class Label>
Label* withPixelSize(Label* label, int pixelSize) {
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  label->setFont(font);
  return label;
}

// A plain QWidget paints its Window colour only with auto-fill on; the rest of the palette is kept
// for the children.
void fillBackground(QWidget* widget, const QColor& color) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
}

}  // namespace

QLabel* textLabel(const QString& text, int pixelSize, QWidget* parent) {
  return withPixelSize(new QLabel(text, parent), pixelSize);
}

namespace {
constexpr int kHeaderGlyphSize = 22;
constexpr int kTileIconSize = 24;

QLabel* iconTile(const QIcon& icon, QWidget* parent) {
  auto* tile = new QLabel(parent);
  tile->setObjectName(QStringLiteral("iconTile"));
  tile->setFixedSize(40, 40);
  tile->setAlignment(Qt::AlignCenter);
  // Without an icon the tile stays empty but keeps its 40 px, so the title beside it does not
  // move.
  if (!icon.isNull()) tile->setPixmap(icon.pixmap(kTileIconSize, kTileIconSize));
  return tile;
}

QIcon headerGlyph(char32_t glyph) { return glyphIcon(glyph, lookColors::icon(), kHeaderGlyphSize); }
}  // namespace

QWidget* iconBuilder(const QIcon& icon, QWidget* parent) { return iconTile(icon, parent); }

ContentFrame::ContentFrame(QWidget* header, QWidget* footer, const QList<QWidget*>& body, QWidget* parent)
    : QWidget(parent) {
  fillBackground(this, GlobalTheme::theme().scaffoldBackgroundColor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QList<QWidget*> children;
  if (header) children.append(header);
  children.append(body);
  if (footer) children.append(footer);
  // Free height goes between the children unless a body takes it itself.
  bool bodyExpands = false;
  // One body that can expand is enough to drop the gaps; every body then gets stretch 1. The
  // policies are read once, here, so a body needs its policy before it is handed over. With a
  // header, one fixed body and a footer, two equal stretches hold the body midway between the
  // bars.
  for (QWidget* widget : body) bodyExpands |= bool(widget->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag);
  for (qsizetype i = 0; i < children.size(); ++i) {
    if (i > 0 && !bodyExpands) column->addStretch(1);
    const bool isBody = body.contains(children[i]);
    column->addWidget(children[i], isBody && bodyExpands ? 1 : 0);
  }
}

ContentHeader::ContentHeader(const QIcon& icon, const QString& title, QWidget* action, QWidget* parent)
    : ResponsiveView(parent) {
  setFixedHeight(56);
  fillBackground(this, getHeaderColor());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(0);
  icon_ = iconTile(icon, this);
  row->addWidget(icon_);
  row->addSpacing(16);
  // A record's name as long as the service allows is cut, never widening the page.
  title_ = withPixelSize(new ElidingLabel(title, this), 20);
  title_->setObjectName(QStringLiteral("contentHeaderTitle"));
  title_->setVisible(!title.isEmpty());
  row->addWidget(title_);
  row->addStretch(1);
  if (action) {
    row->addWidget(action);
  }
  // Called once the title exists, since applyLayout() sets the title's font.
  initLayout();
}

ContentHeader::ContentHeader(char32_t glyph, const QString& title, QWidget* action, QWidget* parent)
    : ContentHeader(headerGlyph(glyph), title, action, parent) {
  // The glyph is captured by value because the callback outlives this constructor; headerGlyph()
  // reads the look's colour anew on each call.
  watchLook(icon_, [this, glyph] { icon_->setPixmap(headerGlyph(glyph).pixmap(kTileIconSize, kTileIconSize)); });
}

QString ContentHeader::title() const { return title_->wholeText(); }

void ContentHeader::applyLayout(ResponsiveLayout layout) {
  QFont font = title_->font();
  font.setPixelSize(layout == ResponsiveLayout::desktop ? 20 : 16);
  title_->setFont(font);
}

void ContentHeader::setTitle(const QString& title) {
  title_->setWholeText(title);
  // A detail page's title comes once its record is read: no blank heading before.
  title_->setVisible(!title.isEmpty());
}

ContentAppBar::ContentAppBar(const QString& title, bool automaticBack, QWidget* parent, bool centeredTitle)
    : QWidget(parent) {
  setFixedHeight(56);
  fillBackground(this, GlobalTheme::theme().appBarBackgroundColor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 8, 0);
  if (automaticBack) {
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("appBarBack"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setToolTip(QStringLiteral("Back"));
    back->setIcon(glyphIcon(glyphs::back, GlobalTheme::theme().iconColor, 22));
    back->setAutoRaise(true);
    // The bar does not navigate itself: whoever owns it connects to the signal and decides what
    // going back means.
    connect(back, &QToolButton::clicked, this, &ContentAppBar::backRequested);
    row->addWidget(back);
  }
  auto* label = textLabel(title, 16, this);
  label->setObjectName(QStringLiteral("appBarTitle"));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, material::white());
  label->setPalette(palette);
  if (centeredTitle) {
    // The title sits in the middle of the bar; a gap as wide as the back
    // button balances it.
    label->setAlignment(Qt::AlignCenter);
    // The label takes all the free width and centres its text within it, so this branch needs no
    // trailing stretch and returns early.
    row->addWidget(label, 1);
    if (automaticBack) row->addSpacing(34);
    return;
  }
  row->addWidget(label);
  row->addStretch(1);
}

ContentFooter::ContentFooter(const QString& status, QWidget* action, bool onlineOnly, QWidget* parent)
    : QWidget(parent), action_(action), onlineOnly_(onlineOnly) {
  setFixedHeight(52);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  fillBackground(this, GlobalTheme::theme().colorScheme.surface);
  auto* row = new QHBoxLayout(this);
  // A phone's narrower insets follow the window as it is resized.
  watchPhone(this, [row](bool phone) {
    const int inset = phone ? 8 : 16;
    row->setContentsMargins(inset, 0, inset, 0);
  });
  status_ = withPixelSize(new ElidingLabel(status, this), kStatusPixels);
  status_->setObjectName(QStringLiteral("footerStatus"));
  status_->setVisible(!status.isEmpty());
  // A narrow window breaks the text over the two lines the bar has room
  // for rather than cutting off the end of a date; and cuts what is left
  // (a long name in it) rather than being held wider or taller by it.
  status_->setMaximumLines(2);
  row->addWidget(status_);
  // This stretch must stay directly after the status text: setActionSpansBar() finds it as the
  // item following status_.
  row->addStretch(1);

  notice_ = new QWidget(this);
  notice_->setObjectName(QStringLiteral("offlineNotice"));
  auto* noticeRow = new QHBoxLayout(notice_);
  noticeRow->setContentsMargins(0, 0, 0, 0);
  noticeRow->setSpacing(8);
  noticeRow->addWidget(glyphLabel(glyphs::warning, lookColors::disabled, 16, 0, notice_));
  noticeRow->addWidget(new QLabel(QStringLiteral("Cannot edit offline."), notice_));
  row->addWidget(notice_);
  // Adding the action to the row also makes it a child of the footer, so refresh() can show it
  // without opening it as a window of its own.
  if (action) row->addWidget(action);

  LocalState& state = locator().get<LocalState>();
  // Without onlineOnly the connection makes no difference, so it is not watched. The call after
  // this sets the first state in both cases, and comes last because it touches the notice and the
  // action.
  if (onlineOnly_) state.isOnline.watch(this, [this](const bool& online) { refresh(online); });
  refresh(state.isOnline.get());
}

void ContentFooter::setStatus(const QString& status) {
  status_->setWholeText(status);
  status_->setVisible(!status.isEmpty());
}

QString ContentFooter::status() const { return status_->wholeText(); }

void ContentFooter::refresh(bool online) {
  // Notice and action are never both shown. With onlineOnly, going offline swaps the action for
  // the notice and coming back swaps them again. The action's visibility is set on each call, so a
  // page that hides it directly loses that at the next change.
  const bool offlineNotice = onlineOnly_ && !online;
  notice_->setVisible(offlineNotice);
  if (action_) action_->setVisible(!offlineNotice);
}

void ContentFooter::setActionSpansBar(bool spans) {
  // There may be no action, or it may have been deleted elsewhere, which clears the QPointer.
  if (!action_) return;
  auto* row = static_cast<QBoxLayout*>(layout());
  // The space between the text and the action goes to the action instead.
  row->setStretch(row->indexOf(status_) + 1, spans ? 0 : 1);
  // When spanning, the gap has stretch 0 and the action 1, so the action gets the spare width;
  // otherwise the values swap and the gap pushes it to the right.
  row->setStretchFactor(action_, spans ? 1 : 0);
}

// Asks whether the notice itself was hidden rather than whether it is visible, so the answer also
// holds before the footer's window is shown.
bool ContentFooter::showsOfflineNotice() const { return !notice_->isHidden(); }

}  // namespace veltrix
