#pragma once
// What the builder page's note e-mail recipient field edits: the addresses
// as an ordered set, and the typing area's text and cursor. Typed text
// becomes addresses when a separator (a comma, a semicolon or a space) is
// typed or Enter is pressed; a piece that is not a valid address stays in
// the typing area. No widgets: the field itself is email_text_field.h.
//
// The typing area always holds one no-break space at its start, so that a
// backspace there empties it and can be noticed; the no-break space is not
// a separator and is trimmed off every piece.

#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "core/observable.h"

namespace veltrix {

// An insertion-ordered set without duplicates that notifies its listeners
// after every operation, also one that changed nothing. A listener lasts as
// long as the subscription it is given and ends with either side: a field
// that outlives the set, or goes first, never reaches the other.
template <typename T>
class SetValueNotifier {
 public:
  using Listener = std::function<void()>;

  const std::vector<T>& value() const { return items_.get(); }
  bool contains(const T& element) const { return std::find(value().begin(), value().end(), element) != value().end(); }

  bool add(const T& element) {
    const bool added = !contains(element);
    edit([&](std::vector<T>& items) {
      if (added) items.push_back(element);
    });
    return added;
  }
  void addAll(const std::vector<T>& elements) {
    edit([&](std::vector<T>& items) {
      for (const T& e : elements) {
        if (std::find(items.begin(), items.end(), e) == items.end()) items.push_back(e);
      }
    });
  }
  bool remove(const T& element) {
    bool found = false;
    edit([&](std::vector<T>& items) { found = std::erase(items, element) > 0; });
    return found;
  }
  void clear() {
    edit([](std::vector<T>& items) { items.clear(); });
  }
  [[nodiscard]] Subscription addListener(Listener listener) {
    return items_.watch([listener = std::move(listener)](const std::vector<T>&) { listener(); });
  }

 private:
  template <typename F>
  void edit(F&& change) {
    std::vector<T> items = items_.get();
    change(items);
    items_.forceSet(std::move(items));
  }
  Observable<std::vector<T>> items_;
};

// The no-break space that leads the typing area.
inline constexpr QChar kTypingLead = QChar(0x00A0);

// "Enter a valid email address" for a text that does not start with an
// address, nothing otherwise.
std::optional<QString> validateEmailAddress(const QString& text);

class EmailTextEditingController : public QObject {
  Q_OBJECT

 public:
  using Validator = std::function<std::optional<QString>(const QString&)>;

  explicit EmailTextEditingController(QObject* parent = nullptr);

  QString text() const { return text_; }
  int cursor() const { return cursor_; }
  // A new value of the typing area (as typed); the controller then turns
  // what it can into chips and may write a new value itself.
  void setValue(const QString& text, int cursor);
  // Enter: the text with a separator after it, so it is processed.
  void submit();

  SetValueNotifier<QString>& addresses() { return addresses_; }
  QStringList emails() const;
  // Adds, as one batch, every item that is not empty or white space only.
  void addAllEmails(const QStringList& emails);
  void removeEmail(const QString& address);
  void clear();
  void clearTypingField();
  void setValidator(Validator validator) { validator_ = std::move(validator); }

 Q_SIGNALS:
  void valueChanged();

 private:
  void writeValue(const QString& text, int cursor);
  void listener();

  QString text_;
  int cursor_ = 0;
  QString lastProcessed_;
  Validator validator_;
  SetValueNotifier<QString> addresses_;
};

}  // namespace veltrix
