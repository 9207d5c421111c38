/*
 * Splits typed text into addresses and leaves rejected pieces in the typing area. New text enters
 * through setValue, which stores it and then runs listener; listener moves accepted pieces into
 * the address set and writes back what remains. The controller's own writes go through writeValue,
 * which only stores and signals, so they do not start another round.
 */
#include "modules/common/email_text_editing_controller.h"

#include <QRegularExpression>

namespace veltrix {

namespace {

// Case-sensitive, anchored at the start only: anything may follow an address.
const QRegularExpression kAddressPattern(
    QStringLiteral("^[a-zA-Z0-9.a-zA-Z0-9.!#$%&'*+-/=?^_`{|}~]+@[a-zA-Z0-9]+\\.[a-zA-Z]+"));
const QRegularExpression kSeparators(QStringLiteral(",|;| "));
const QString kInvalid = QStringLiteral("Enter a valid email address");

}  // namespace

std::optional<QString> validateEmailAddress(const QString& text) {
  if (kAddressPattern.match(text).hasMatch()) return std::nullopt;
  return kInvalid;
}

EmailTextEditingController::EmailTextEditingController(QObject* parent)
    : QObject(parent), text_(QString(kTypingLead)), cursor_(1) {}

void EmailTextEditingController::setValue(const QString& text, int cursor) {
  writeValue(text, cursor);
  listener();
}

// The cursor is clamped to the text: 9 for a text of 4 characters becomes 4. The signal goes out
// even when nothing changed.
void EmailTextEditingController::writeValue(const QString& text, int cursor) {
  text_ = text;
  cursor_ = std::clamp(cursor, 0, static_cast<int>(text.size()));
  Q_EMIT valueChanged();
}

void EmailTextEditingController::submit() {
  if (text_.isEmpty()) return;
  setValue(text_ + QLatin1Char(','), static_cast<int>(text_.size()) + 1);
}

void EmailTextEditingController::listener() {
  if (text_.isEmpty()) {
    if (!addresses_.value().empty()) {
      // Backspace over the lead: the last chip goes back into the typing area.
      const QString last = addresses_.value().back();
      // The text becomes the address without the lead, so deleting all of it pulls back the chip
      // before it.
      writeValue(last, static_cast<int>(last.size()));
      addresses_.remove(last);
    } else {
      clearTypingField();
    }
    return;
  }
  if (!text_.contains(kSeparators) || text_ == lastProcessed_) return;
  QStringList invalid;
  for (const QString& piece : text_.split(kSeparators)) {
    const QString trimmed = piece.trimmed();
    // Empty pieces come from separators side by side (", " between pasted
    // addresses); skipping them keeps every address of a pasted list.
    if (trimmed.isEmpty()) continue;
    // A returned message means the piece is rejected; the message itself is dropped. Without a
    // validator each piece that is not empty is accepted.
    if (validator_ && validator_(trimmed)) {
      invalid.append(trimmed);
    } else {
      addresses_.add(trimmed);
    }
  }
  const QString rest = QString(kTypingLead) + invalid.join(kTypingLead);
  lastProcessed_ = rest;
  writeValue(rest, static_cast<int>(rest.size()));
}

QStringList EmailTextEditingController::emails() const {
  QStringList out;
  for (const QString& a : addresses_.value()) out.append(a);
  return out;
}

// Trimming only decides what to skip: items are stored as given, and the validator does not see
// them.
void EmailTextEditingController::addAllEmails(const QStringList& emails) {
  std::vector<QString> kept;
  for (const QString& e : emails) {
    if (!e.trimmed().isEmpty()) kept.push_back(e);
  }
  addresses_.addAll(kept);
}

void EmailTextEditingController::removeEmail(const QString& address) { addresses_.remove(address); }

void EmailTextEditingController::clear() {
  addresses_.clear();
  clearTypingField();
}

void EmailTextEditingController::clearTypingField() { writeValue(QString(kTypingLead), 1); }

}  // namespace veltrix
