/*
 * Builds what a request carries, from header fields and multipart parts to the escaped address,
 * and tells listeners when it is cancelled.
 */
#include "api/http_types.h"

#include <QFileInfo>

#include <stdexcept>

namespace veltrix::api {

// The replaced field moves to the end of the order, since the old entries go first.
void Headers::set(const QByteArray& name, const QByteArray& value) {
  remove(name);
  pairs_.append({name, value});
}

void Headers::remove(const QByteArray& name) {
  pairs_.removeIf([&](const Pair& p) { return p.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool Headers::contains(const QByteArray& name) const { return value(name).has_value(); }

std::optional<QByteArray> Headers::value(const QByteArray& name) const {
  for (const auto& [key, value] : pairs_)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return std::nullopt;
}

void CancelToken::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  // Emptying the member first lets a listener call onCancel() or removeListener() without changing
  // the list being walked.
  const auto listeners = std::exchange(listeners_, {});
  for (const auto& [id, listener] : listeners) listener();
}

// Ids start at 1 and count up, so 0 can stand for no listener.
int CancelToken::onCancel(std::function<void()> listener) {
  const int id = ++nextId_;
  listeners_.append({id, std::move(listener)});
  return id;
}

void CancelToken::removeListener(int id) {
  listeners_.removeIf([id](const auto& entry) { return entry.first == id; });
}

MultipartField MultipartField::text(QString name, const QString& value) {
  MultipartField field;
  field.name = std::move(name);
  field.value = value.toUtf8();
  return field;
}

// Directories fail isFile() and are refused too.
MultipartField MultipartField::file(QString name, const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || !info.isReadable())
    throw std::runtime_error("Cannot read file for upload: " + path.toStdString());
  MultipartField field;
  field.name = std::move(name);
  field.filePath = path;
  field.fileName = QStringLiteral("file");
  field.contentType = "application/octet-stream";
  field.length = info.size();
  return field;
}

QByteArray encodeUrlPart(const QString& text) { return QUrl::toPercentEncoding(text); }

QByteArray encodeUrlPairs(const QueryList& pairs) {
  QByteArray out;
  for (const auto& [key, value] : pairs) {
    if (!out.isEmpty()) out += '&';
    // Parts are escaped before joining, so a "&" in a value cannot split it: a="x y", b="1&2"
    // gives "a=x%20y&b=1%262".
    out += encodeUrlPart(key) + '=' + encodeUrlPart(value);
  }
  return out;
}

// Base "api/" with path "/notes" gives "api/notes"; with path "notes" the base stays whole, and no
// slash is added if both lack one.
QUrl RequestOptions::uri() const {
  QByteArray text = baseUrl.toUtf8();
  while (text.endsWith('/') && path.startsWith(QLatin1Char('/'))) text.chop(1);
  text += path.toUtf8();
  if (!query.isEmpty()) text += '?' + encodeUrlPairs(query);
  // The path went in unescaped, so it must arrive already encoded; strict mode yields an invalid
  // QUrl otherwise.
  return QUrl::fromEncoded(text, QUrl::StrictMode);
}

}  // namespace veltrix::api
