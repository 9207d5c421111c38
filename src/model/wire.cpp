// The record engine: building, equality, hash, text form and both JSON forms,
// driven by the runtime descriptions that wire_impl.h generates.

#include "model/wire.h"

#include "model/wire_impl.h"

#include "core/json_depth.h"
#include "model/printable_excerpt.h"

#include <nlohmann/json.hpp>

#include <QHashFunctions>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace veltrix::wire {
namespace {

using Json = nlohmann::ordered_json;

// Hashed in place of a member without a value, so that an absent member still counts in the
// record's hash.
constexpr std::uint32_t kAbsentHash = 2011;
// Only appendText() puts this in place of a redacted text. The JSON outputs ignore the redacted
// mark and write the real value.
constexpr const char* kRedacted = "<redacted>";

// Every other member of the description stays zero or null. The caller adds what its kind needs,
// as listType() does with element and list.
TypeDesc plain(Kind kind, const char* name, bool redacted = false) {
  TypeDesc t{};
  t.kind = kind;
  t.name = name;
  t.redacted = redacted;
  return t;
}

// An unchecked cast: p must point at exactly the C++ type that belongs to the Kind being handled.
template <class T>
const T& as(const void* p) {
  return *static_cast<const T*>(p);
}

// The C++ type of the enum is unknown here, so its code is copied as bytes. The enum must be
// stored as an int.
int enumCodeAt(const void* p) {
  int code = 0;
  std::memcpy(&code, p, sizeof code);
  return code;
}
void setEnumCode(void* p, int code) { std::memcpy(p, &code, sizeof code); }

// Codes begin at -1, so code -1 reads names[0] and code 0 reads names[1]. A code outside the table
// gives an empty text instead of a read past its end.
const char* enumNameOf(const EnumDesc& e, int code) {
  const int index = code + 1;
  return index >= 0 && index < e.count ? e.names[index] : "";
}

// Caches for the descriptions made at run time; each is made once.
std::mutex& cacheMutex() {
  // Made on first use, so it exists even when a description is asked for while static objects are
  // still being initialised.
  static std::mutex m;
  return m;
}

// ---------------------------------------------------------------------------
// Hash: Jenkins one-at-a-time steps kept to 29 bits.

std::uint32_t combine(std::uint32_t hash, std::uint32_t value) {
  // Each step keeps the sum within 29 bits. The inner mask leaves 19 bits, which shifted by 10
  // again fill 29, so no bit is shifted out at the top.
  hash = 0x1fffffff & (hash + value);
  hash = 0x1fffffff & (hash + ((0x0007ffff & hash) << 10));
  return hash ^ (hash >> 6);
}
std::uint32_t finish(std::uint32_t hash) {
  // The masks follow the same sum as in combine(): 26 bits shifted by 3 and 14 bits shifted by 15
  // both end at 29.
  hash = 0x1fffffff & (hash + ((0x03ffffff & hash) << 3));
  hash = hash ^ (hash >> 11);
  return 0x1fffffff & (hash + ((0x00003fff & hash) << 15));
}
// The upper half is mixed into the lower one before the cut to 30 bits, so both count. For example
// 1 << 32 folds to 1, and -1 folds to 0.
std::uint32_t fold(std::uint64_t v) { return static_cast<std::uint32_t>(v ^ (v >> 32)) & 0x3fffffff; }

// ---------------------------------------------------------------------------
// Room that encodeUtf8 may need for a text.
std::size_t utf8Room(const QString& v) { return std::size_t(v.size()) * 6; }

// UTF-8 of a QString into `out`, a lone surrogate as U+FFFD; with `escape`,
// the escapes of nlohmann's dump() for quotes, backslashes and control
// characters. Returns the end of what was written.
char* encodeUtf8(char* out, const QString& v, bool escape) {
  static const char kHex[] = "0123456789abcdef";
  const char16_t* p = reinterpret_cast<const char16_t*>(v.utf16());
  const char16_t* end = p + v.size();
  while (p < end) {
    // Wider than the UTF-16 unit it is read from, because a surrogate pair is joined into it
    // below.
    char32_t c = *p++;
    if (c < 0x80) {
      // Only codes below 0x20, the quote and the backslash are escaped; 0x7f goes out unchanged.
      // escapedUtf8Length() relies on the same choice.
      if (escape && (c < 0x20 || c == '"' || c == '\\')) {
        *out++ = '\\';
        switch (c) {
          case '"':
            *out++ = '"';
            break;
          case '\\':
            *out++ = '\\';
            break;
          case '\b':
            *out++ = 'b';
            break;
          case '\f':
            *out++ = 'f';
            break;
          case '\n':
            *out++ = 'n';
            break;
          case '\r':
            *out++ = 'r';
            break;
          case '\t':
            *out++ = 't';
            break;
          default:
            *out++ = 'u';
            *out++ = '0';
            *out++ = '0';
            *out++ = kHex[c >> 4];
            *out++ = kHex[c & 15];
        }
      } else {
        *out++ = static_cast<char>(c);
      }
      continue;
    }
    // A high surrogate counts as a pair only if a low one follows, and p < end is tested before
    // that unit is read. D83D with DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      // The replacement takes three bytes below, the same number that escapedUtf8Length() counts
      // for a lone surrogate.
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string utf8(const QString& v) {
  // Room for the worst case first, then cut down to what encodeUtf8() really wrote.
  std::string s(utf8Room(v), '\0');
  s.resize(std::size_t(encodeUtf8(s.data(), v, false) - s.data()));
  return s;
}

// Length of encodeUtf8's output with escapes.
std::size_t escapedUtf8Length(const QString& v) {
  // This must agree with encodeUtf8() to the byte, because TextOut::string() reserves its room and
  // places the closing quote by this number. A change to one of the two needs the same change in
  // the other.
  std::size_t n = 0;
  const char16_t* p = reinterpret_cast<const char16_t*>(v.utf16());
  const char16_t* end = p + v.size();
  while (p < end) {
    const char16_t c = *p++;
    if (c < 0x80) {
      if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') {
        n += 2;
      } else {
        n += c < 0x20 ? 6 : 1;
      }
    } else if (c < 0x800) {
      n += 2;
    } else if (c >= 0xD800 && c < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000) {
      // The pair is one character of four bytes. Its second unit is stepped over, or it would be
      // counted again as a lone surrogate.
      n += 4;
      ++p;
    } else {
      n += 3;  // the rest of the basic plane, a lone surrogate as U+FFFD included
    }
  }
  return n;
}

// Length of a UTC timestamp's text.
std::size_t isoLength(const Timestamp& t) {
  // From 1970 up to this bound the text has a fixed width: 24 characters with three digits of
  // fraction, as in 2024-01-01T00:00:00.000Z, and 27 with six.
  constexpr std::int64_t kYear10000 = 253'402'300'800'000'000;  // first microsecond of the year 10000
  const std::int64_t micros = t.microsecondsSinceEpoch();
  // The last three digits are there only when the time has a part below a millisecond. Times
  // before 1970 or from the year 10000 on are written to a scratch buffer and measured.
  if (micros >= 0 && micros < kYear10000) return micros % 1000 != 0 ? 27 : 24;
  char buffer[Timestamp::kMaxIsoLength];
  return t.writeIso8601(buffer);
}

// Measures the text that TextOut writes for the same calls, so that the text
// is written into one allocation of the right size.
class CountOut {
 public:
  void beginObject() {
    separate();
    add('{');
  }
  void endObject() { add('}'); }
  void beginArray() {
    separate();
    add('[');
  }
  void endArray() { add(']'); }
  void key(std::string_view k) {
    separate();
    // The three extra characters are two quotes and the colon. For {"a":1} the count runs 1 for
    // the brace, 5 after the key, 6 after the number and 7 at the end.
    size_ += k.size() + 3;
    last_ = ':';
  }
  void null() { item(4); }
  void boolean(bool v) { item(v ? 4 : 5); }
  void integer(std::int64_t v) {
    // 24 characters hold every 64-bit integer, the longest of which has 20 with its minus sign.
    char buffer[24];
    item(std::size_t(std::to_chars(buffer, buffer + sizeof buffer, v).ptr - buffer));
  }
  void timestamp(const Timestamp& t) { item(isoLength(t) + 2); }
  void asciiString(std::string_view v) { item(v.size() + 2); }
  void string(const QString& v) { item(escapedUtf8Length(v) + 2); }
  // The tree is dumped here only for its length, and once more by TextOut for its text.
  void raw(const Json& j) { item(j.dump().size()); }
  std::size_t size() const { return size_; }

 private:
  void add(char c) {
    ++size_;
    last_ = c;
  }
  // The '.' stands for the end of some value. It only has to differ from the opening brackets and
  // the colon, so that separate() puts a comma before the next item.
  void item(std::size_t n) {
    separate();
    size_ += n;
    last_ = '.';
  }
  void separate() {
    // The same rule as TextOut::separate(), but on a remembered character, since no text exists
    // here. If the two differ, the measure is wrong for every comma.
    if (size_ != 0 && last_ != '[' && last_ != '{' && last_ != ':') add(',');
  }

  std::size_t size_ = 0;
  char last_ = 0;
};

// Compact JSON text, written into a string of the size CountOut measured
// (grown should the measure fall short).
class TextOut {
 public:
  // The string gets its full length at once and is then overwritten from the front. size_ marks
  // how much of it is real text until take() cuts off the rest.
  explicit TextOut(std::size_t expected) { s_.resize(expected); }

  void beginObject() {
    separate();
    put('{');
  }
  void endObject() { put('}'); }
  void beginArray() {
    separate();
    put('[');
  }
  void endArray() { put(']'); }
  void key(std::string_view k) {
    separate();
    const std::size_t n = k.size();
    // Taken after separate(), which may itself add a comma and make the string grow. A pointer
    // fetched earlier could then point into freed memory.
    char* p = room(n + 3);
    *p++ = '"';
    std::memcpy(p, k.data(), n);
    p += n;
    *p++ = '"';
    *p++ = ':';
    size_ += n + 3;
  }
  void null() { literal("null", 4); }
  void boolean(bool v) { v ? literal("true", 4) : literal("false", 5); }
  void integer(std::int64_t v) {
    separate();
    char buffer[24];
    const std::size_t n = std::size_t(std::to_chars(buffer, buffer + sizeof buffer, v).ptr - buffer);
    std::memcpy(room(n), buffer, n);
    size_ += n;
  }
  void timestamp(const Timestamp& t) {
    separate();
    // Written to a local buffer first, as the length is known only once writeIso8601() has
    // returned. The two extra places are for the quotes.
    char buffer[Timestamp::kMaxIsoLength + 2];
    buffer[0] = '"';
    const std::size_t n = t.writeIso8601(buffer + 1);
    buffer[n + 1] = '"';
    std::memcpy(room(n + 2), buffer, n + 2);
    size_ += n + 2;
  }
  void asciiString(std::string_view v) {
    // The text is copied without escapes, so it must hold no quote, backslash or control
    // character. write() uses it for member keys in the array form.
    separate();
    char* p = room(v.size() + 2);
    *p++ = '"';
    std::memcpy(p, v.data(), v.size());
    p[v.size()] = '"';
    size_ += v.size() + 2;
  }
  void string(const QString& v) {
    separate();
    // The room must be exact, not a guess: the closing quote goes to start[n + 1], right behind
    // the text that encodeUtf8() writes.
    const std::size_t n = escapedUtf8Length(v);
    char* start = room(n + 2);
    *start = '"';
    encodeUtf8(start + 1, v, true);
    start[n + 1] = '"';
    size_ += n + 2;
  }
  void raw(const Json& j) {
    const std::string text = j.dump();
    separate();
    std::memcpy(room(text.size()), text.data(), text.size());
    size_ += text.size();
  }
  std::string take() {
    // Cuts off unused room and gives the string away without resetting size_, so this must be the
    // last call on the object.
    s_.resize(size_);
    return std::move(s_);
  }

 private:
  void put(char c) {
    *room(1) = c;
    ++size_;
  }
  void literal(const char* text, std::size_t n) {
    separate();
    std::memcpy(room(n), text, n);
    size_ += n;
  }
  // A comma before every item but the first of a container and a value after its key.
  void separate() {
    if (size_ == 0) return;
    // One look back at the text is enough to tell. A text value that ends in '[' cannot mislead
    // it, because the last character written for it is its closing quote.
    const char last = s_[size_ - 1];
    if (last != '[' && last != '{' && last != ':') put(',');
  }
  // Space for n more characters at the end.
  char* room(std::size_t n) {
    // Growth is at least by half, so repeated small additions do not copy the text each time. The
    // pointer returned holds only until the next call that may grow the string.
    if (size_ + n > s_.size()) s_.resize(std::max(size_ + n, s_.size() + s_.size() / 2));
    return s_.data() + size_;
  }

  std::string s_;
  std::size_t size_ = 0;
};

// DOM output.
struct DomOut {
  Json root;
  // The containers still open, the innermost last. The pointers stay valid because a parent gains
  // its next item only after the open child was closed and taken off.
  std::vector<Json*> stack;
  // Only a view: the key's text must live until the value that follows it has been stored.
  std::string_view pendingKey;

  Json& slot() {
    // The place for the next value: the root when nothing is open, the entry of the pending key in
    // an object, or a new null item at the end of an array.
    if (stack.empty()) return root;
    Json& parent = *stack.back();
    if (parent.is_object()) return parent[pendingKey];
    parent.push_back(Json());
    return parent.back();
  }
  // The new container is stored in its parent first and then addressed there, so that what follows
  // is written into the tree and not into a copy.
  void beginObject() { stack.push_back(&(slot() = Json::object())); }
  void endObject() { stack.pop_back(); }
  void beginArray() { stack.push_back(&(slot() = Json::array())); }
  void endArray() { stack.pop_back(); }
  void key(std::string_view k) { pendingKey = k; }
  void null() { slot() = nullptr; }
  void boolean(bool v) { slot() = v; }
  void integer(std::int64_t v) { slot() = v; }
  void asciiString(std::string_view v) { slot() = std::string(v); }
  void timestamp(const Timestamp& t) { slot() = t.toIso8601(); }
  void string(const QString& v) { slot() = utf8(v); }
  void raw(const Json& j) { slot() = j; }
};

// One walk serves all three outputs. The measuring and the writing pass of writeText() thus get
// the same calls in the same order, which is what makes the measured size fit.
template <class Out>
void write(Out& out, const TypeDesc& t, const void* v, Form form) {
  switch (t.kind) {
    case Kind::Int:
      out.integer(as<std::int64_t>(v));
      return;
    case Kind::Bool:
      out.boolean(as<bool>(v));
      return;
    case Kind::Text:
      out.string(as<QString>(v));
      return;
    case Kind::Timestamp: {
      const Timestamp& ts = as<Timestamp>(v);
      // A local time is refused, not converted. In writeText() this already happens in the
      // measuring pass, before any text is built.
      if (!ts.isUtc()) throw InvalidArgumentError("Must be in utc for serialization.");
      out.timestamp(ts);
      return;
    }
    case Kind::Date:
      out.string(as<Date>(v).toString());
      return;
    case Kind::Enum:
      // Enums go out as their number, although readEnum() also accepts a name.
      out.integer(enumCodeAt(v));
      return;
    case Kind::Raw:
      out.raw(as<Json>(v));
      return;
    case Kind::Record: {
      const RecordDesc& r = *t.record;
      const void* data = t.recordData(v);
      // Such a record leaves no trace of itself in the output: the value of its first member
      // stands alone, or null if that member is absent.
      if (r.bare) {
        const FieldDesc& f = r.fields.front();
        if (const void* member = f.get(data)) {
          write(out, *f.type, member, form);
        } else {
          out.null();
        }
        return;
      }
      // The two forms differ only in the brackets and in how keys are written. A member a with
      // value 1 gives {"a":1} in object form and ["a",1] in the other.
      if (form == Form::Object) {
        out.beginObject();
      } else {
        out.beginArray();
      }
      for (const FieldDesc& f : r.fields) {
        const void* member = f.get(data);
        // An absent member leaves out its key as well, so the array form keeps its pairs complete.
        // Only an AlwaysWritten member is still written, as null.
        if (!member && f.presence != Presence::AlwaysWritten) continue;
        if (form == Form::Object) {
          out.key(f.keyView);
        } else {
          out.asciiString(f.keyView);
        }
        if (member) {
          write(out, *f.type, member, form);
        } else {
          out.null();
        }
      }
      if (form == Form::Object) {
        out.endObject();
      } else {
        out.endArray();
      }
      return;
    }
    case Kind::List: {
      out.beginArray();
      const std::size_t n = t.list->size(v);
      for (std::size_t i = 0; i < n; ++i) write(out, *t.element, t.list->at(v, i), form);
      out.endArray();
      return;
    }
    case Kind::AnyOf:
    case Kind::OneOf: {
      // The first alternative that holds a value is written and the rest are passed over, even
      // when reading has filled several of them.
      for (int i = 0; i < t.choice->count; ++i) {
        if (const void* held = t.choice->get(v, i)) {
          write(out, *t.choice->alternative(i), held, form);
          return;
        }
      }
      out.null();
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// Reading: a SAX handler that fills builder slots directly, so a large answer
// never exists as a JSON tree.

const char* jsonKindName(int kind) {
  // Indexed by EventKind, so the order must match that enum. Signed and unsigned numbers are two
  // events but share the name int.
  static const char* const kNames[] = {"Null", "bool", "int", "int", "double", "String", "Map", "List"};
  return kNames[kind];
}
enum EventKind { kNull, kBool, kInt, kUint, kFloat, kString, kObject, kArray };

// Expecting an int and finding a text gives: type 'String' is not a subtype of type 'int'.
[[noreturn]] void typeMismatch(EventKind found, const TypeDesc& expected) {
  throw TypeError(std::string("type '") + jsonKindName(found) + "' is not a subtype of type '" + expected.name + "'");
}

// One value event of the parser. Only the member that belongs to kind is set, and str borrows the
// parser's own string, which is valid only during that event.
struct Scalar {
  EventKind kind;
  bool b = false;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
  std::string* str = nullptr;

  Json toJson() const {
    switch (kind) {
      case kNull:
        return Json();
      case kBool:
        return Json(b);
      case kInt:
        return Json(i);
      case kUint:
        return Json(u);
      case kFloat:
        return Json(d);
      case kString:
        return Json(*str);
      default:
        return Json();
    }
  }
};

// Declared ahead because the calls form a circle: resolveChoice() reads each alternative through
// this function, which makes a Reader, which calls resolveChoice() for a nested choice.
void readJsonInto(const TypeDesc& type, const Json& json, void* out, Form form);

void resolveChoice(const TypeDesc& t, const Json& json, void* choice, Form form) {
  const ChoiceOps& ops = *t.choice;
  // A choice without alternatives could never match, so it gets an error of its own.
  if (ops.count == 0) throw UnsupportedOperationError("Provide possible types in parameters");
  std::string matched;
  int matches = 0;
  for (int i = 0; i < ops.count; ++i) {
    const TypeDesc& alternative = *ops.alternative(i);
    // Every alternative is tried, also after a match. Those that read without error stay filled,
    // so an AnyOf may end up holding several.
    void* slot = ops.emplace(choice, i);
    try {
      readJsonInto(alternative, json, slot, form);
      if (matches++ > 0) matched += ", ";
      matched += alternative.name;
    } catch (const Error&) {
      // Takes back an alternative that failed, so that a half-read value does not count as held.
      ops.reset(choice, i);
    }
  }
  if (matches == 0) throw UnsupportedOperationError("failed to deserialize to any of the provided types: " + t.name);
  // Ambiguity shows only after all have been tried. For OneOf<int, JsonObject> the number 5 fits
  // both, since a raw value takes any number, and the message lists "int, JsonObject".
  if (t.kind == Kind::OneOf && matches > 1) throw UnsupportedOperationError("more than one match found: " + matched);
}

class Reader {
 public:
  // The type is kept by reference and out by address, so both must outlive the reader. out must
  // point at storage of the C++ type that the description stands for.
  Reader(const TypeDesc& root, void* out, Form form) : root_(root), out_(out), form_(form) {}
  // The frames own builder slots and vectors through plain pointers, and a copy would free them a
  // second time.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() {
    // After an error the containers that were still open are left on the stack, and their storage
    // is released here.
    for (Frame& f : stack_) release(f);
  }

  // The SAX interface of nlohmann::json.
  bool null() { return scalar(Scalar{kNull}); }
  bool boolean(bool v) {
    Scalar s{kBool};
    s.b = v;
    return scalar(s);
  }
  bool number_integer(std::int64_t v) {
    Scalar s{kInt};
    s.i = v;
    return scalar(s);
  }
  bool number_unsigned(std::uint64_t v) {
    Scalar s{kUint};
    s.u = v;
    return scalar(s);
  }
  // The number's source text is not used. A number written as 1.0 arrives here and is therefore
  // refused by an int member, even though it has no fraction.
  bool number_float(double v, const std::string&) {
    Scalar s{kFloat};
    s.d = v;
    return scalar(s);
  }
  bool string(std::string& v) {
    Scalar s{kString};
    s.str = &v;
    return scalar(s);
  }
  template <class Binary>
  bool binary(Binary&) {
    throw TypeError("binary values are not JSON");
  }
  bool start_object(std::size_t = 0) { return startContainer(false); }
  bool end_object() { return endContainer(); }
  bool start_array(std::size_t = 0) { return startContainer(true); }
  bool end_array() { return endContainer(); }
  bool key(std::string& k) {
    // A key event comes only inside an object, so the stack is not empty. Within a skipped value
    // the key is ignored.
    Frame& f = stack_.back();
    if (f.kind == FrameKind::Capture) {
      f.capture->pendingKey = k;
    } else if (f.kind == FrameKind::Record) {
      selectField(f, k);
    }
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string&, const Exception&) {
    // Thrown instead of returning false, so the result of the parser need not be checked. The
    // message names the position but quotes nothing from the text.
    throw FormatError("Invalid JSON text (at byte " + std::to_string(position) + ")");
  }

  // The error with one "Deserializing to" for every record being read, the
  // outermost first, and one for the type asked for.
  DeserializationError wrap(const Error& error, std::exception_ptr cause) const {
    auto result = [&](std::string type, std::string text) {
      DeserializationError e(std::move(type), std::move(text));
      e.setRootCause(cause);
      return e;
    };
    const auto* already = dynamic_cast<const DeserializationError*>(&error);
    // An inner reader may have wrapped the error before. Its root cause is kept, so the innermost
    // failure stays reachable through all the layers.
    if (already && already->rootCause()) cause = already->rootCause();
    // A bare record at the root has already put its own name on the error in readBare(). Wrapping
    // it again would name the same type twice.
    if (stack_.empty() && already && already->expectedType() == root_.name) {
      return result(root_.name, already->causeText());
    }
    std::string text = error.what();
    // The first frame, when a record, is the value asked for itself.
    const std::size_t bottom = !stack_.empty() && stack_.front().kind == FrameKind::Record ? 1 : 0;
    // Runs from the innermost frame outwards, each record putting its name in front. With record A
    // holding a list of records B, the loop adds B, skips the list and stops before A, which the
    // last line adds.
    for (std::size_t i = stack_.size(); i-- > bottom;) {
      if (stack_[i].kind == FrameKind::Record) text = DeserializationError(stack_[i].type->name, text).what();
    }
    return result(root_.name, std::move(text));
  }

 private:
  // Record and List frames are filled directly. Skip only counts brackets of an unwanted value,
  // and Capture gathers a JSON tree for types that cannot be read straight from events.
  enum class FrameKind : std::uint8_t { Record, List, Skip, Capture };
  enum class TargetKind : std::uint8_t { Root, Field, Element };

  // Where a finished value goes.
  struct Target {
    TargetKind kind;
    const TypeDesc* type;
    void* where;  // root storage, builder slots, or the list's vector
    const FieldDesc* field = nullptr;
    const ListOps* ops = nullptr;
    // When set, a null leaves the member as if its key had not been sent; otherwise a null is a
    // type mismatch.
    bool nullIgnored = false;
    bool direct = false;  // `where` is a value's data, not builder slots
  };

  // A tree under construction. open points into root, so the object must not move; this is why a
  // Frame holds it by pointer, as frames do move when the stack grows.
  struct Capture {
    Json root;
    std::vector<Json*> open;
    std::string pendingKey;
  };

  struct Frame {
    FrameKind kind;
    Target target{};
    const TypeDesc* type = nullptr;
    // Owned by the frame until the container ends, except with directData, where this merely
    // points into the shared object.
    void* data = nullptr;  // record slots or list vector
    bool arrayMode = false;
    // Used in array mode only: true when the next item must be a key, false when it is that key's
    // value.
    bool expectKey = true;
    bool skipValue = false;
    const FieldDesc* field = nullptr;
    // One past the member found last, given to find() as a hint for keys that come in the declared
    // order.
    int hint = 0;
    // Containers still open within a skipped value.
    int depth = 0;
    std::unique_ptr<Capture> capture = nullptr;
    std::shared_ptr<void> directData = nullptr;  // a record filled without builder slots
  };

  void release(Frame& f) {
    // Frames that never got storage or have already given it away hold null here, so a second
    // release does nothing.
    if (!f.data) return;
    // Tested first, because such a record has no builder slots, and deleteSlots() must not be
    // given its data.
    if (f.directData) {
      f.directData.reset();
    } else if (f.kind == FrameKind::Record) {
      f.type->record->deleteSlots(f.data);
    } else if (f.kind == FrameKind::List) {
      f.type->list->deleteVector(f.data);
    }
    f.data = nullptr;
  }

  void selectField(Frame& f, std::string_view key) {
    const RecordDesc& r = *f.type->record;
    const int index = r.find(key, f.hint);
    // An unknown key is no error. Its value is skipped whole, however deeply it nests, and the
    // hint stays where it was.
    if (index < 0) {
      f.field = nullptr;
      f.skipValue = true;
    } else {
      f.field = &r.fields[std::size_t(index)];
      f.skipValue = false;
      f.hint = index + 1;
    }
  }

  // The target of the next value at the top of the stack; false when the
  // value is to be skipped.
  bool nextTarget(Target& t) {
    if (stack_.empty()) {
      t = Target{TargetKind::Root, &root_, out_};
      return true;
    }
    Frame& f = stack_.back();
    if (f.kind == FrameKind::List) {
      // nullIgnored stays false for list elements, so a null inside a list is a type mismatch
      // whatever the element type.
      t = Target{TargetKind::Element, f.type->element, f.data, nullptr, f.type->list};
      return true;
    }
    // A record: the value of the member whose key came last.
    if (f.arrayMode) f.expectKey = true;
    // Key state is used up by one value. It is cleared now, since the value may push a frame of
    // its own and so move this one in memory.
    if (f.skipValue || !f.field) {
      f.skipValue = false;
      return false;
    }
    const FieldDesc* field = f.field;
    f.field = nullptr;
    t = Target{TargetKind::Field, field->type, f.data, field};
    t.direct = f.directData != nullptr;
    // A null member of an object is dropped before reading; in a key and
    // value array only optional and always-written members take a null.
    t.nullIgnored = !f.arrayMode || field->presence == Presence::Optional || field->presence == Presence::AlwaysWritten;
    return true;
  }

  // Call this once for each value and after the checks on its kind: for a list element it appends
  // a new item and returns its address.
  void* destination(const Target& t) {
    switch (t.kind) {
      case TargetKind::Root:
        return t.where;
      case TargetKind::Field:
        return t.direct ? t.field->dataDest(t.where) : t.field->scalarDest(t.where);
      case TargetKind::Element:
        return t.ops->appendDefault(t.where);
    }
    return nullptr;
  }

  // The order of the tests matters. Skipped and captured values never look at types, and a key in
  // array mode must be caught before it is taken for a value.
  bool scalar(const Scalar& s) {
    if (!stack_.empty()) {
      Frame& f = stack_.back();
      if (f.kind == FrameKind::Skip) return true;
      if (f.kind == FrameKind::Capture) {
        captureValue(f, s.toJson());
        return true;
      }
      // In ["a",1] the text "a" selects the member and clears expectKey; the 1 then goes through
      // nextTarget(), which sets expectKey again.
      if (f.kind == FrameKind::Record && f.arrayMode && f.expectKey) {
        if (s.kind != kString) typeMismatch(s.kind, typeOf<QString>());
        selectField(f, *s.str);
        f.expectKey = false;
        return true;
      }
    }
    Target t{};
    if (!nextTarget(t)) return true;
    // An ignored null leaves the member unset. If the member is required, the error comes later,
    // when the record is closed.
    if (s.kind == kNull) {
      if (t.nullIgnored) return true;
      typeMismatch(kNull, *t.type);
    }
    const TypeDesc& type = *t.type;
    switch (type.kind) {
      case Kind::Int: {
        std::int64_t value = 0;
        // nlohmann reports a number without a minus sign as unsigned, so -5 takes this branch and
        // 5 the next. Values above INT64_MAX are refused rather than wrapped to negative ones.
        if (s.kind == kInt) {
          value = s.i;
        } else if (s.kind == kUint && s.u <= std::uint64_t(INT64_MAX)) {
          value = static_cast<std::int64_t>(s.u);
        } else if (s.kind == kUint) {
          throw TypeError("integer out of the 64-bit range");
        } else {
          typeMismatch(s.kind, type);
        }
        *static_cast<std::int64_t*>(destination(t)) = value;
        return true;
      }
      case Kind::Bool:
        // There is no conversion between kinds: neither 1 nor the text "true" is taken for a bool.
        if (s.kind != kBool) typeMismatch(s.kind, type);
        *static_cast<bool*>(destination(t)) = s.b;
        return true;
      case Kind::Text:
        if (s.kind != kString) typeMismatch(s.kind, type);
        *static_cast<QString*>(destination(t)) = QString::fromUtf8(s.str->data(), qsizetype(s.str->size()));
        return true;
      case Kind::Timestamp:
        if (s.kind != kString) typeMismatch(s.kind, type);
        *static_cast<Timestamp*>(destination(t)) = Timestamp::parse(std::string_view(*s.str));
        return true;
      case Kind::Date:
        if (s.kind != kString) typeMismatch(s.kind, type);
        *static_cast<Date*>(destination(t)) = Date::parse(QString::fromStdString(*s.str));
        return true;
      case Kind::Enum:
        setEnumCode(destination(t), readEnum(*type.enumeration, s));
        return true;
      case Kind::Raw:
        *static_cast<Json*>(destination(t)) = s.toJson();
        return true;
      case Kind::AnyOf:
      case Kind::OneOf:
        // Each alternative needs to read the value from the start, so even a single scalar is
        // turned into a tree first.
        resolveChoice(type, s.toJson(), destination(t), form_);
        return true;
      case Kind::Record:
        if (type.record->bare) {
          readBare(t, s.toJson());
          return true;
        }
        // typeMismatch() does not return, so control cannot run on into the next case.
        typeMismatch(s.kind, type);
      case Kind::List:
        typeMismatch(s.kind, type);
    }
    return true;
  }

  // A record that travels as the bare value of its one member.
  void readBare(const Target& t, const Json& json) {
    const RecordDesc& r = *t.type->record;
    // Freed on every way out, including the errors below. The build may empty the slots, as they
    // serve this one value.
    std::unique_ptr<void, void (*)(void*)> slots(r.newSlots(), r.deleteSlots);
    std::shared_ptr<const void> data;
    try {
      const FieldDesc& f = r.fields.front();
      readJsonInto(*f.type, json, f.scalarDest(slots.get()), form_);
      data = buildRecordData(r, slots.get(), true);
    } catch (const FormatError&) {
      // Bad syntax or too deep nesting concerns the text and not this type, so it passes through
      // without a type's name.
      throw;
    } catch (const DeserializationError& e) {
      // The member's reader has named the member's type. That name is replaced by the record's,
      // because the member is invisible in the JSON, while the root cause is kept.
      DeserializationError error(r.name, e.causeText());
      error.setRootCause(e.rootCause());
      throw error;
    } catch (const Error& e) {
      DeserializationError error(r.name, e.what());
      error.setRootCause(std::current_exception());
      throw error;
    }
    deliverRecord(t, std::move(data));
  }

  // The build check of a record read straight into its data.
  static void checkRequired(const RecordDesc& r, const void* data) {
    // Records filled in place do not go through buildRecordData(), so its test for required
    // members is repeated here. It can run only at the end of the record, as keys may come in any
    // order.
    for (const FieldDesc& f : r.fields) {
      if (f.presence == Presence::Required && !f.get(data)) throw MissingFieldError(r.name, f.name);
    }
  }

  static void deliverRecord(const Target& t, std::shared_ptr<const void>&& data) {
    // The finished data is handed over as a shared pointer to const; the target's kind decides
    // which function takes it.
    switch (t.kind) {
      case TargetKind::Root:
        t.type->assignRecord(t.where, std::move(data));
        break;
      case TargetKind::Field:
        t.field->acceptRecord(t.where, std::move(data));
        break;
      case TargetKind::Element:
        t.ops->appendRecord(t.where, std::move(data));
        break;
    }
  }

  // By code, or by member name sent as text; the message carries an unknown
  // name only as a short printable excerpt, the error's value all of it.
  static int readEnum(const EnumDesc& e, const Scalar& s) {
    // -2 means that no usable integer was sent. It lies below the lowest code, -1, and so fails
    // the range test.
    std::int64_t code = -2;
    if (s.kind == kInt) code = s.i;
    if (s.kind == kUint && s.u <= std::uint64_t(INT64_MAX)) code = static_cast<std::int64_t>(s.u);
    // e.count includes the entry for -1, so the highest code is count - 2. With six names the
    // codes -1 to 4 are accepted.
    if (code >= -1 && code < e.count - 1) return static_cast<int>(code);
    if (s.kind == kString) {
      // The same shift as in enumNameOf(): names[0] belongs to code -1, so a match at i gives i -
      // 1.
      for (int i = 0; i < e.count; ++i) {
        if (*s.str == e.names[i]) return i - 1;
      }
      enumError(e, InvalidArgumentError(printableExcerpt(*s.str), *s.str));
    }
    enumError(e, InvalidArgumentError(""));
  }

  [[noreturn]] static void enumError(const EnumDesc& e, const InvalidArgumentError& cause) {
    DeserializationError error(e.name, cause.what());
    error.setRootCause(std::make_exception_ptr(cause));
    throw error;
  }

  bool startContainer(bool isArray) {
    // The SAX walk itself keeps no stack, but what is built from it (raw
    // values, nested records) does.
    if (++depth_ > kMaxJsonDepth)
      throw FormatError("The JSON text nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    if (!stack_.empty()) {
      Frame& f = stack_.back();
      if (f.kind == FrameKind::Skip) {
        // Nested containers of a skipped value need no frames of their own, only this count. They
        // still count towards the nesting limit checked above.
        ++f.depth;
        return true;
      }
      if (f.kind == FrameKind::Capture) {
        captureOpen(f, isArray);
        return true;
      }
      // Keys in array mode must be texts, so a container in that place is an error even before its
      // content is read.
      if (f.kind == FrameKind::Record && f.arrayMode && f.expectKey) {
        typeMismatch(isArray ? kArray : kObject, typeOf<QString>());
      }
    }
    Target t{};
    if (!nextTarget(t)) {
      Frame skip{FrameKind::Skip, t};
      // The count starts at 1 for the container just opened. For an unknown key with the value
      // [[1]] it goes 1, 2, 1, 0, and at 0 the frame is removed.
      skip.depth = 1;
      stack_.push_back(std::move(skip));
      return true;
    }
    const TypeDesc& type = *t.type;
    switch (type.kind) {
      case Kind::Record: {
        // What the single member needs is not known from the bracket alone, so the value is
        // captured and read by readBare() at its end.
        if (type.record->bare) return startCapture(t, isArray);
        // The array form is accepted whatever form was asked for, while an object is accepted only
        // in object form.
        if (!isArray && form_ != Form::Object) typeMismatch(kObject, type);
        const RecordDesc& r = *type.record;
        Frame f{FrameKind::Record, t, &type};
        f.arrayMode = isArray;
        // Pushed before its storage is made, so that the destructor can find that storage later.
        // If making it fails, the frame holds null and release() passes over it.
        stack_.push_back(std::move(f));
        Frame& pushed = stack_.back();
        // When every member can be written into the final data, the builder slots and the build
        // step are saved. The defaults must be set before the first member is read, or they would
        // overwrite it.
        if (r.direct) {
          pushed.directData = r.newData();
          r.dataDefaults(pushed.directData.get());
          pushed.data = pushed.directData.get();
        } else {
          pushed.data = r.newSlots();
        }
        return true;
      }
      case Kind::List: {
        // A list has no object form, whatever form was asked for.
        if (!isArray) typeMismatch(kObject, type);
        Frame f{FrameKind::List, t, &type};
        stack_.push_back(std::move(f));
        stack_.back().data = type.list->newVector();
        return true;
      }
      case Kind::Raw:
      case Kind::AnyOf:
      case Kind::OneOf:
        return startCapture(t, isArray);
      default:
        typeMismatch(isArray ? kArray : kObject, type);
    }
  }

  bool startCapture(const Target& t, bool isArray) {
    Frame f{FrameKind::Capture, t, t.type};
    f.capture = std::make_unique<Capture>();
    f.capture->root = isArray ? Json::array() : Json::object();
    // Taken from the Capture on the heap, so the address still holds after the frame has moved
    // onto the stack.
    f.capture->open.push_back(&f.capture->root);
    stack_.push_back(std::move(f));
    return true;
  }

  bool endContainer() {
    // The counterpart of the increment in startContainer(), made for skipped and captured
    // containers too.
    --depth_;
    Frame& f = stack_.back();
    switch (f.kind) {
      case FrameKind::Skip:
        if (--f.depth == 0) stack_.pop_back();
        return true;
      case FrameKind::Capture: {
        f.capture->open.pop_back();
        // Only an inner container has ended; the captured value is complete when its root closes.
        if (!f.capture->open.empty()) return true;
        // Target and tree are taken out before pop_back() destroys the frame. The target's pointer
        // leads to storage outside the frame, so it remains usable.
        const Target t = f.target;
        const Json json = std::move(f.capture->root);
        stack_.pop_back();
        if (t.type->kind == Kind::Raw) {
          *static_cast<Json*>(destination(t)) = json;
        } else if (t.type->kind == Kind::Record) {
          readBare(t, json);
        } else {
          resolveChoice(*t.type, json, destination(t), form_);
        }
        return true;
      }
      case FrameKind::Record: {
        // The last key has no value, as in ["a"] or ["a",1,"b"].
        if (f.arrayMode && !f.expectKey) throw RangeError("A key and value array has an odd number of items");
        std::shared_ptr<const void> data;
        if (f.directData) {
          // If this or the build below throws, the frame is still on the stack. wrap() can then
          // name the record, and the destructor frees its storage.
          checkRequired(*f.type->record, f.data);
          data = std::move(f.directData);
          // The data now belongs to the pointer taken above; with null here release() leaves it
          // alone.
          f.data = nullptr;
        } else {
          // The slots are thrown away right after, so their values may be moved out instead of
          // copied.
          data = buildRecordData(*f.type->record, f.data, true);
        }
        const Target t = f.target;
        release(f);
        stack_.pop_back();
        deliverRecord(t, std::move(data));
        return true;
      }
      case FrameKind::List: {
        const Target t = f.target;
        void* vec = f.data;
        const ListOps& ops = *f.type->list;
        // Ownership passes from the frame to the guard below. Without the null, both could free
        // the vector.
        f.data = nullptr;
        stack_.pop_back();
        // The vector is deleted on return in every case, so the function that accepts it must take
        // its items and not keep its address.
        std::unique_ptr<void, void (*)(void*)> owned(vec, ops.deleteVector);
        switch (t.kind) {
          case TargetKind::Root:
            ops.assign(t.where, vec);
            break;
          case TargetKind::Field:
            t.field->acceptList(t.where, vec);
            break;
          case TargetKind::Element:
            t.ops->appendList(t.where, vec);
            break;
        }
        return true;
      }
    }
    return true;
  }

  void captureValue(Frame& f, Json value) {
    Json& parent = *f.capture->open.back();
    if (parent.is_object()) {
      // A key that occurs twice keeps its first place and takes the later value.
      parent[f.capture->pendingKey] = std::move(value);
    } else {
      parent.push_back(std::move(value));
    }
  }
  void captureOpen(Frame& f, bool isArray) {
    Json& parent = *f.capture->open.back();
    Json child = isArray ? Json::array() : Json::object();
    // The child is opened at its place inside the parent, since the values that follow must land
    // in the tree and not in the local copy.
    Json* added = nullptr;
    if (parent.is_object()) {
      added = &(parent[f.capture->pendingKey] = std::move(child));
    } else {
      parent.push_back(std::move(child));
      added = &parent.back();
    }
    f.capture->open.push_back(added);
  }

  const TypeDesc& root_;
  void* out_;
  Form form_;
  std::vector<Frame> stack_;
  // Open containers of every kind, which can be more than the frames on the stack.
  int depth_ = 0;
};

}  // namespace

// Lets a caller push parse events one by one, with the same reading and the same errors as
// readText().
struct EventReader::Impl {
  Impl(const TypeDesc& type, void* out, Form form) : reader(type, out, form) {}

  template <class Event>
  bool forward(Event&& event) {
    // Each event is guarded by itself, because wrap() needs the stack as it was when the error
    // arose to tell which records were open.
    try {
      return event(reader);
    } catch (const FormatError&) {
      throw;
    } catch (const Error& e) {
      throw reader.wrap(e, std::current_exception());
    }
  }

  Reader reader;
};

// The reader keeps references to both type and out, so they must live as long as this object.
EventReader::EventReader(const TypeDesc& type, void* out, Form form) : impl_(std::make_unique<Impl>(type, out, form)) {}
EventReader::~EventReader() = default;
bool EventReader::null() {
  return impl_->forward([](Reader& r) { return r.null(); });
}
bool EventReader::boolean(bool value) {
  return impl_->forward([value](Reader& r) { return r.boolean(value); });
}
bool EventReader::number_integer(std::int64_t value) {
  return impl_->forward([value](Reader& r) { return r.number_integer(value); });
}
bool EventReader::number_unsigned(std::uint64_t value) {
  return impl_->forward([value](Reader& r) { return r.number_unsigned(value); });
}
bool EventReader::number_float(double value, const std::string& text) {
  return impl_->forward([value, &text](Reader& r) { return r.number_float(value, text); });
}
bool EventReader::string(std::string& value) {
  return impl_->forward([&value](Reader& r) { return r.string(value); });
}
bool EventReader::start_object(std::size_t size) {
  return impl_->forward([size](Reader& r) { return r.start_object(size); });
}
bool EventReader::end_object() {
  return impl_->forward([](Reader& r) { return r.end_object(); });
}
bool EventReader::start_array(std::size_t size) {
  return impl_->forward([size](Reader& r) { return r.start_array(size); });
}
bool EventReader::end_array() {
  return impl_->forward([](Reader& r) { return r.end_array(); });
}
bool EventReader::key(std::string& key) {
  return impl_->forward([&key](Reader& r) { return r.key(key); });
}

namespace {

// Feeds a JSON tree to the reader as parse events, without recursion: trees
// from outside may be nested very deeply.
void replay(Reader& r, const Json& root) {
  // A container being walked and the next child to visit. A vector of these replaces the call
  // stack.
  struct Open {
    const Json* node;
    Json::const_iterator next;
  };
  std::vector<Open> open;
  // The reader wants a string it may change, while the tree is const, so keys and texts are copied
  // here first. One buffer serves them all.
  std::string scratch;
  auto visit = [&](const Json& j) {
    switch (j.type()) {
      case Json::value_t::null:
        r.null();
        return;
      case Json::value_t::boolean:
        r.boolean(j.get<bool>());
        return;
      case Json::value_t::number_integer:
        r.number_integer(j.get<std::int64_t>());
        return;
      case Json::value_t::number_unsigned:
        r.number_unsigned(j.get<std::uint64_t>());
        return;
      case Json::value_t::number_float:
        // The reader ignores the text, so whatever scratch holds at this point does no harm.
        r.number_float(j.get<double>(), scratch);
        return;
      case Json::value_t::string:
        scratch = j.get_ref<const std::string&>();
        r.string(scratch);
        return;
      case Json::value_t::object:
        r.start_object();
        // Only noted here; the loop below visits the children, so depth costs no call stack.
        open.push_back({&j, j.begin()});
        return;
      case Json::value_t::array:
        r.start_array();
        open.push_back({&j, j.begin()});
        return;
      default:
        throw TypeError("binary values are not JSON");
    }
  };
  visit(root);
  while (!open.empty()) {
    Open& top = open.back();
    // All children are done, so the end event is due. An empty container gets here on its first
    // turn.
    if (top.next == top.node->end()) {
      const bool object = top.node->is_object();
      open.pop_back();
      object ? r.end_object() : r.end_array();
      continue;
    }
    const Json& child = *top.next;
    if (top.node->is_object()) {
      scratch = top.next.key();
      r.key(scratch);
    }
    // Step on before visit(): it may push to open and move its items, after which top must not be
    // touched. child stays valid, as it lies in the tree.
    ++top.next;
    visit(child);
  }
}

void readJsonInto(const TypeDesc& type, const Json& json, void* out, Form form) {
  // A fresh reader for each value, so its nesting count starts again at 0 and its errors begin
  // with this type's name.
  Reader reader(type, out, form);
  try {
    replay(reader, json);
  } catch (const FormatError&) {
    throw;
  } catch (const Error& e) {
    throw reader.wrap(e, std::current_exception());
  }
}

// ---------------------------------------------------------------------------
// Equality and text.

bool equals(const TypeDesc& t, const void* a, const void* b) {
  switch (t.kind) {
    case Kind::Int:
      return as<std::int64_t>(a) == as<std::int64_t>(b);
    case Kind::Bool:
      return as<bool>(a) == as<bool>(b);
    case Kind::Text:
      return as<QString>(a) == as<QString>(b);
    case Kind::Timestamp:
      return as<Timestamp>(a) == as<Timestamp>(b);
    case Kind::Date:
      return as<Date>(a) == as<Date>(b);
    case Kind::Enum:
      return enumCodeAt(a) == enumCodeAt(b);
    case Kind::Raw:
      return as<Json>(a) == as<Json>(b);
    case Kind::Record: {
      const void* da = t.recordData(a);
      const void* db = t.recordData(b);
      // Two values that share one data object are equal without a look at their members.
      if (da == db) return true;
      for (const FieldDesc& f : t.record->fields) {
        const void* ma = f.get(da);
        const void* mb = f.get(db);
        if (!ma || !mb) {
          // At least one of the two is null here, so they are the same only if both are. An absent
          // member never equals a present one.
          if (ma != mb) return false;
          continue;
        }
        if (!equals(*f.type, ma, mb)) return false;
      }
      return true;
    }
    case Kind::List: {
      const std::size_t n = t.list->size(a);
      if (n != t.list->size(b)) return false;
      for (std::size_t i = 0; i < n; ++i) {
        if (!equals(*t.element, t.list->at(a, i), t.list->at(b, i))) return false;
      }
      return true;
    }
    case Kind::AnyOf:
    case Kind::OneOf:
      // The same alternatives must be filled on both sides; an equal value held under another
      // index makes the choices differ.
      for (int i = 0; i < t.choice->count; ++i) {
        const void* va = t.choice->get(a, i);
        const void* vb = t.choice->get(b, i);
        if (!va || !vb) {
          if (va != vb) return false;
          continue;
        }
        if (!equals(*t.choice->alternative(i), va, vb)) return false;
      }
      return true;
  }
  return false;
}

std::uint32_t hashOf(const TypeDesc& t, const void* v) {
  switch (t.kind) {
    case Kind::Int:
      return fold(static_cast<std::uint64_t>(as<std::int64_t>(v)));
    case Kind::Bool:
      return as<bool>(v) ? 1231 : 1237;
    case Kind::Text:
      return static_cast<std::uint32_t>(qHash(as<QString>(v))) & 0x3fffffff;
    case Kind::Timestamp: {
      const Timestamp& ts = as<Timestamp>(v);
      // The same instant gets another hash as a UTC time than as a local one, since the lowest bit
      // is flipped.
      return fold(static_cast<std::uint64_t>(ts.microsecondsSinceEpoch())) ^ (ts.isUtc() ? 1u : 0u);
    }
    case Kind::Date:
      return static_cast<std::uint32_t>(qHash(as<Date>(v))) & 0x3fffffff;
    case Kind::Enum:
      // The shift by 2 turns -1 into 1 and 0 into 2, so the undefined code does not go in as a
      // negative number.
      return combine(0, std::uint32_t(enumCodeAt(v) + 2));
    case Kind::Raw:
      return fold(std::hash<std::string>()(as<Json>(v).dump()));
    case Kind::Record: {
      const void* data = t.recordData(v);
      std::uint32_t h = 0;
      for (const FieldDesc& f : t.record->fields) {
        const void* m = f.get(data);
        // Members are mixed in their declared order, and an absent one takes its turn too. Two
        // records with the same value in different members thus feed different sequences.
        h = combine(h, m ? hashOf(*f.type, m) : kAbsentHash);
      }
      return finish(h);
    }
    case Kind::List: {
      std::uint32_t h = 0;
      const std::size_t n = t.list->size(v);
      // The order of the elements counts. An empty list hashes to 0.
      for (std::size_t i = 0; i < n; ++i) h = combine(h, hashOf(*t.element, t.list->at(v, i)));
      return finish(h);
    }
    case Kind::AnyOf:
    case Kind::OneOf: {
      std::uint32_t h = 0;
      for (int i = 0; i < t.choice->count; ++i) {
        if (const void* held = t.choice->get(v, i)) {
          // The index is mixed in before the value, so that a value held as alternative 0 and the
          // same one held as alternative 1 go in differently.
          h = combine(combine(h, std::uint32_t(i)), hashOf(*t.choice->alternative(i), held));
        }
      }
      return finish(h);
    }
  }
  return 0;
}

void appendText(QString& out, const TypeDesc& t, const void* v, int indent) {
  switch (t.kind) {
    case Kind::Int:
      out += QString::number(as<std::int64_t>(v));
      return;
    case Kind::Bool:
      out += as<bool>(v) ? QStringLiteral("true") : QStringLiteral("false");
      return;
    case Kind::Text:
      // The mark belongs to the type description, so a redacted member stays hidden at any depth
      // of nested records, lists and choices.
      out += t.redacted ? QString::fromLatin1(kRedacted) : as<QString>(v);
      return;
    case Kind::Timestamp:
      out += as<Timestamp>(v).toString();
      return;
    case Kind::Date:
      out += as<Date>(v).toString();
      return;
    case Kind::Enum:
      // A code without a name adds nothing to the text.
      out += QString::fromLatin1(enumNameOf(*t.enumeration, enumCodeAt(v)));
      return;
    case Kind::Raw:
      out += QString::fromStdString(as<Json>(v).dump());
      return;
    case Kind::Record: {
      const void* data = t.recordData(v);
      out += QString::fromStdString(t.name);
      out += QStringLiteral(" {\n");
      // Members stand two spaces deeper than the record itself: at indent 0 they get two, those of
      // a nested record four, and the closing brace returns to the record's own indent.
      const QString pad(indent + 2, QLatin1Char(' '));
      for (const FieldDesc& f : t.record->fields) {
        const void* m = f.get(data);
        // Absent members are left out here, including those that the JSON shows as null.
        if (!m) continue;
        out += pad;
        out += QLatin1String(f.name);
        out += QLatin1Char('=');
        appendText(out, *f.type, m, indent + 2);
        out += QStringLiteral(",\n");
      }
      out += QString(indent, QLatin1Char(' '));
      out += QLatin1Char('}');
      return;
    }
    case Kind::List: {
      out += QLatin1Char('[');
      const std::size_t n = t.list->size(v);
      for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) out += QStringLiteral(", ");
        appendText(out, *t.element, t.list->at(v, i), indent);
      }
      out += QLatin1Char(']');
      return;
    }
    case Kind::AnyOf:
    case Kind::OneOf: {
      out += QLatin1Char('{');
      bool first = true;
      for (int i = 0; i < t.choice->count; ++i) {
        if (const void* held = t.choice->get(v, i)) {
          if (!first) out += QStringLiteral(", ");
          first = false;
          // The index tells which alternative holds the value, so the number 5 in the first one
          // prints as {0: 5}.
          out += QString::number(i);
          out += QStringLiteral(": ");
          appendText(out, *t.choice->alternative(i), held, indent);
        }
      }
      out += QLatin1Char('}');
      return;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------

#define VELTRIX_WIRE_PLAIN_(T, kind, name, redacted)                                                                   \
  const TypeDesc& TypeOf<T>::get() {                                                                                   \
    static const TypeDesc t = plain(kind, name, redacted);                                                             \
    return t;                                                                                                          \
  }
// Each description is made at the first call and kept, so its address can be stored. SecretText
// shares kind and name with QString and differs in redaction alone, so its values are read and
// written through QString pointers.
VELTRIX_WIRE_PLAIN_(std::int64_t, Kind::Int, "int", false)
VELTRIX_WIRE_PLAIN_(bool, Kind::Bool, "bool", false)
VELTRIX_WIRE_PLAIN_(QString, Kind::Text, "String", false)
VELTRIX_WIRE_PLAIN_(SecretText, Kind::Text, "String", true)
VELTRIX_WIRE_PLAIN_(Timestamp, Kind::Timestamp, "DateTime", false)
VELTRIX_WIRE_PLAIN_(Date, Kind::Date, "Date", false)
VELTRIX_WIRE_PLAIN_(nlohmann::ordered_json, Kind::Raw, "JsonObject", false)
#undef VELTRIX_WIRE_PLAIN_

const TypeDesc& enumType(const EnumDesc& desc) {
  // Held through the lookup and the filling, so no other thread can get an entry that is only half
  // set.
  std::lock_guard lock(cacheMutex());
  static std::map<const EnumDesc*, TypeDesc> cache;
  // The map is keyed by address, so desc must stay in place for good. Entries of a std::map do not
  // move and none is removed, so the returned reference outlives the lock.
  auto [it, added] = cache.try_emplace(&desc);
  if (added) {
    it->second = plain(Kind::Enum, desc.name);
    it->second.enumeration = &desc;
  }
  return it->second;
}

const TypeDesc& listType(const TypeDesc& element, const ListOps& ops) {
  std::lock_guard lock(cacheMutex());
  static std::map<const ListOps*, TypeDesc> cache;
  // Only ops is the key: the element given with the first call stays in use, so one ListOps must
  // belong to one element type.
  auto [it, added] = cache.try_emplace(&ops);
  if (added) {
    it->second = plain(Kind::List, "");
    it->second.name = "List<" + element.name + ">";
    it->second.element = &element;
    it->second.list = &ops;
  }
  return it->second;
}

const TypeDesc& choiceType(bool exclusive, const ChoiceOps& ops) {
  std::lock_guard lock(cacheMutex());
  static std::map<const ChoiceOps*, TypeDesc> cache;
  // As with lists, ops alone decides. A later call with another value for exclusive would get the
  // description made first.
  auto [it, added] = cache.try_emplace(&ops);
  if (added) {
    std::string name = exclusive ? "OneOf<" : "AnyOf<";
    // The name becomes, for example, OneOf<int, String>, which error messages then show.
    for (int i = 0; i < ops.count; ++i) name += (i ? ", " : "") + ops.alternative(i)->name;
    it->second = plain(exclusive ? Kind::OneOf : Kind::AnyOf, "");
    it->second.name = name + ">";
    it->second.choice = &ops;
  }
  return it->second;
}

const TypeDesc& registerRecordType(std::string name, bool bare, std::vector<FieldDesc> fields, void* (*newSlots)(),
                                   void (*deleteSlots)(void*), std::shared_ptr<void> (*newData)(),
                                   void (*dataDefaults)(void*), void (*assign)(void*, std::shared_ptr<const void>&&),
                                   const void* (*data)(const void*)) {
  // Never freed, because other descriptions and readers keep its address. The name is copied here
  // since it is moved into the type description further down.
  auto* record = new RecordDesc{name, std::move(fields), newSlots, deleteSlots, newData, dataDefaults, bare, false, {}};
  record->direct = !bare;
  for (const FieldDesc& f : record->fields) {
    // A single member without a way into the finished data sends the whole record through builder
    // slots.
    if (!f.dataDest) record->direct = false;
  }
  for (std::size_t i = 0; i < record->fields.size(); ++i) {
    FieldDesc& f = record->fields[i];
    // Set only after the fields have reached their final place in the record. The index keeps
    // these views, so the keys must not change afterwards.
    f.keyView = f.key;
    record->index.emplace(f.keyView, int(i));
  }
  auto* type = new TypeDesc(plain(Kind::Record, ""));
  type->name = std::move(name);
  type->record = record;
  type->assignRecord = assign;
  type->recordData = data;
  return *type;
}

std::shared_ptr<const void> buildRecordData(const RecordDesc& r, void* slots, bool move) {
  std::shared_ptr<void> data = r.newData();
  // The failure is kept, not thrown at once, because a failing nested builder gives a more exact
  // message and is looked for first.
  std::exception_ptr failure;
  for (const FieldDesc& f : r.fields) {
    try {
      // A member that could not be built because it has no value matters only if it is required.
      if (!f.build(slots, data.get(), move) && f.presence == Presence::Required) {
        failure = std::make_exception_ptr(MissingFieldError(r.name, f.name));
      }
    } catch (const Error&) {
      failure = std::current_exception();
    }
    if (failure) break;
  }
  if (!failure) return data;
  // The first nested builder that fails again names the member; otherwise
  // the first failure stands.
  for (const FieldDesc& f : r.fields) {
    if (!f.rebuildNested) continue;
    try {
      f.rebuildNested(slots);
    } catch (const Error& e) {
      // Names the outer record and the member along with the nested message, in place of the
      // failure noted first.
      throw NestedFieldError(r.name, f.name, e.what());
    }
  }
  // No nested builder failed again, so the failure noted first is reported as it was.
  std::rethrow_exception(failure);
}

std::shared_ptr<const void> buildRecord(const TypeDesc& type, void* slots) {
  // The slots belong to a builder that may be used again, so their values are copied and not moved
  // out.
  return buildRecordData(*type.record, slots, false);
}

void openRecord(const TypeDesc& type, const void* value, void* slots) {
  const void* data = type.recordData(value);
  // The opposite of buildRecord(): each field carries its value from the finished record back into
  // the builder's slots.
  for (const FieldDesc& f : type.record->fields) f.open(data, slots);
}

bool valueEquals(const TypeDesc& type, const void* a, const void* b) { return equals(type, a, b); }

std::uint32_t valueHash(const TypeDesc& type, const void* value) { return hashOf(type, value); }

QString valueText(const TypeDesc& type, const void* value) {
  QString out;
  appendText(out, type, value, 0);
  return out;
}

std::string writeText(const TypeDesc& type, const void* value, Form form) {
  // The first pass only measures and the second writes, so the text normally needs one allocation.
  CountOut measure;
  write(measure, type, value, form);
  TextOut out(measure.size());
  write(out, type, value, form);
  return out.take();
}

Json writeJson(const TypeDesc& type, const void* value, Form form) {
  DomOut out;
  write(out, type, value, form);
  return std::move(out.root);
}

void readText(const TypeDesc& type, std::string_view text, void* out, Form form) {
  Reader reader(type, out, form);
  try {
    // The last argument asks for strict parsing, so anything but white space after the value is an
    // error. The result can be ignored, since the reader's handlers return true or throw.
    Json::sax_parse(text.begin(), text.end(), &reader, nlohmann::json::input_format_t::json, true);
  } catch (const FormatError&) {
    throw;
  } catch (const Error& e) {
    // Called while the reader still has its open frames, from which the path of type names is
    // made.
    throw reader.wrap(e, std::current_exception());
  }
}

void readJson(const TypeDesc& type, const Json& json, void* out, Form form) { readJsonInto(type, json, out, form); }

// The description is kept by address and must outlive this object. The three functions link a
// std::any to the untyped pointers that reading and writing work on.
Serializer::Serializer(std::string wireName, std::type_index type, const TypeDesc& desc, std::any (*makeValue)(),
                       void* (*valueIn)(std::any&), const void* (*valueInConst)(const std::any&))
    : wireName_(std::move(wireName)),
      type_(type),
      desc_(&desc),
      makeValue_(makeValue),
      valueIn_(valueIn),
      valueInConst_(valueInConst) {}

}  // namespace veltrix::wire
