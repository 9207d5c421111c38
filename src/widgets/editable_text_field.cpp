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
  column->addWidget(edit_);
  counter_ = new QLabel(this);
  counter_->setObjectName(QStringLiteral("characterCounter"));
  counter_->setAlignment(Qt::AlignRight);
  QFont small = counter_->font();
  small.setPixelSize(11);
  counter_->setFont(small);
  column->addWidget(counter_);
  connect(edit_, &QLineEdit::textEdited, this, &EditableTextField::edited);
  // A value set while it is read only (a cancelled edit) reads from its start too.
  connect(edit_, &QLineEdit::textChanged, this, [this] {
    if (!enabled_) edit_->home(false);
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
  edit_->setToolTip(notSentText(reason));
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
}

EditIcon::EditIcon(std::function<void()> onPressed, QWidget* parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("editIcon"));
  setAutoRaise(true);
  setGlyphIcon(this, glyphs::edit, lookColors::disabled, 20);
  setIconSize(QSize(20, 20));
  if (onPressed) QObject::connect(this, &QToolButton::clicked, this, [fn = std::move(onPressed)] { fn(); });
}

}  // namespace veltrix
