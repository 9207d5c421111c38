#include "widgets/editable_text_field.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/not_sent_bar.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
// Characters as a person counts them (a surrogate pair is one).
qsizetype characterCount(const QString& text) { return text.toUcs4().size(); }
// What a line edit keeps free inside its frame, either side of its text, and more.
constexpr int kInnerMargins = 8;
}  // namespace

EditableTextField::EditableTextField(const QString& initialText, const QString& hint, int maxLength, bool enabled,
                                     Callback onChanged, Callback onSubmitted, QWidget* parent)
    : QWidget(parent),
      maxLength_(maxLength),
      enabled_(enabled),
      accepted_(initialText),
      onChanged_(std::move(onChanged)),
      onSubmitted_(std::move(onSubmitted)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("editableTextEdit"));
  // The limit is kept by edited(), not by QLineEdit::setMaxLength, which
  // would cut a longer stored value without a word.
  edit_->setText(initialText);
  edit_->setPlaceholderText(hint);
  edit_->installEventFilter(this);
  column->addWidget(edit_);
  counter_ = new QLabel(this);
  counter_->setObjectName(QStringLiteral("characterCounter"));
  counter_->setAlignment(Qt::AlignRight);
  QFont small = counter_->font();
  small.setPixelSize(11);
  counter_->setFont(small);
  column->addWidget(counter_);
  connect(edit_, &QLineEdit::textEdited, this, &EditableTextField::edited);
  // A value set while it is read only (a cancelled edit, the same name set
  // again, which moves the cursor to its end without a change of text)
  // reads from its start too.
  connect(edit_, &QLineEdit::cursorPositionChanged, this, [this] {
    if (!enabled_ && edit_->cursorPosition() != 0) edit_->home(false);
  });
  connect(edit_, &QLineEdit::textChanged, this, [this] {
    if (!enabled_) edit_->home(false);
    showWholeInTip();
  });
  connect(edit_, &QLineEdit::returnPressed, this, [this] {
    if (enabled_ && onSubmitted_) onSubmitted_(edit_->text());
  });
  restyle();
}

QString EditableTextField::text() const { return edit_->text(); }

void EditableTextField::setNotSent(const QString& reason) {
  if (notSent_) return;
  constexpr int kMarkSize = 16;
  notSent_ = edit_->addAction(glyphIcon(glyphs::warning, kNotSentMarkColor, kMarkSize), QLineEdit::TrailingPosition);
  notSent_->setText(notSentText(reason));
  notSent_->setToolTip(notSentText(reason));
  showWholeInTip();
  edit_->setAccessibleName(edit_->accessibleName() + notSentSuffix(reason));
}

QString EditableTextField::counterText() const { return counter_->isHidden() ? QString() : counter_->text(); }

void EditableTextField::setFieldEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  restyle();
}

void EditableTextField::edited(const QString& text) {
  // Input that would pass the limit is refused; shortening is always allowed.
  if (maxLength_ > 0 && characterCount(text) > maxLength_ && characterCount(text) > characterCount(accepted_)) {
    const int cursor = std::max(0, edit_->cursorPosition() - static_cast<int>(text.size() - accepted_.size()));
    edit_->setText(accepted_);
    edit_->setCursorPosition(std::min(cursor, static_cast<int>(accepted_.size())));
    return;
  }
  accepted_ = text;
  updateCounter();
  if (onChanged_) onChanged_(text);
}

void EditableTextField::updateCounter() {
  counter_->setText(QStringLiteral("%1/%2").arg(characterCount(edit_->text())).arg(maxLength_));
}

void EditableTextField::restyle() {
  edit_->setReadOnly(!enabled_);
  // Read only, a long value reads from its start, as a name is read;
  // editable, typing goes on at its end.
  if (enabled_) {
    edit_->end(false);
  } else {
    edit_->home(false);
  }
  edit_->setFocusPolicy(enabled_ ? Qt::StrongFocus : Qt::NoFocus);
  counter_->setVisible(enabled_ && maxLength_ > 0);
  updateCounter();
  setStyleState(edit_, "editing", enabled_);
  showWholeInTip();
}

void EditableTextField::showWholeInTip() {
  if (notSent_) {
    edit_->setToolTip(notSent_->toolTip());
    return;
  }
  // Read only, a value longer than the field shows its start: the tooltip has the whole.
  const QMargins text = edit_->textMargins();
  const int room = edit_->contentsRect().width() - text.left() - text.right() - kInnerMargins;
  const bool cut = !enabled_ && edit_->fontMetrics().horizontalAdvance(edit_->text()) > room;
  edit_->setToolTip(cut ? edit_->text() : QString());
}

bool EditableTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::Resize) showWholeInTip();
  return QWidget::eventFilter(watched, event);
}

EditIcon::EditIcon(std::function<void()> onPressed, QWidget* parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("editIcon"));
  setAutoRaise(true);
  setGlyphIcon(this, glyphs::edit, lookColors::disabled, 20);
  setIconSize(QSize(20, 20));
  if (onPressed) QObject::connect(this, &QToolButton::clicked, this, [fn = std::move(onPressed)] { fn(); });
}

}  // namespace veltrix
