/*
 * Returns the kept QString for a UTF-8 text, decoding only on a miss and storing while under
 * kMaxTexts.
 */
#include "database/column_reader.h"

namespace veltrix::db {

QString TextPool::get(std::string_view utf8) {
  if (auto it = texts_.find(utf8); it != texts_.end()) return it->second;
  QString text = QString::fromUtf8(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
  if (texts_.size() < kMaxTexts) texts_.emplace(std::string(utf8), text);
  return text;
}

}  // namespace veltrix::db
