#include "controllers/thumbnail_archive.h"

#include "core/logging.h"

#include "controllers/attachment_files.h"

#include <QSet>
#include <QtEndian>

#include "optional/optional_module.h"
#include "optional/zip_reader.h"

#include <algorithm>
#include <optional>

namespace veltrix {

namespace {

// At most `limit` + 1 bytes of the current entry: one more than allowed
// tells that it is too large, whatever its header claims.
QByteArray readBounded(ZipArchive& zip, std::int64_t limit) {
  QByteArray bytes;
  char chunk[64 * 1024];
  while (true) {
    const qint64 n = zip.readCurrent(chunk, sizeof chunk);
    if (n < 0) throw ThumbnailArchiveError("Cannot unpack a thumbnail entry");
    if (n == 0) break;
    bytes.append(chunk, qsizetype(n));
    if (bytes.size() > limit) break;
  }
  return bytes;
}

// The end record of a ZIP archive: its signature, then fixed fields, then a
// comment of up to 65535 bytes whose length is the record's last field.
constexpr qsizetype kEndRecordSize = 22;
constexpr qsizetype kMaxCommentSize = 0xFFFF;
constexpr qsizetype kEntryCountAt = 10;
constexpr qsizetype kDirectorySizeAt = 12;
constexpr qsizetype kCommentSizeAt = 20;

template <typename T>
T fieldAt(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<T>(bytes.constData() + at);
}

// Where the end record starts, found as ZIP readers find it: scanning back
// from the end for its signature, taking the first one whose comment ends
// exactly at the end of the archive (a comment may hold the signature too).
std::optional<qsizetype> endRecordAt(const QByteArray& archive) {
  static const QByteArray kSignature("PK\x05\x06", 4);
  const qsizetype last = archive.size() - kEndRecordSize;
  const qsizetype first = std::max<qsizetype>(0, last - kMaxCommentSize);
  for (qsizetype at = last; at >= first; --at) {
    at = archive.lastIndexOf(kSignature, at);
    if (at < first) break;
    if (at + kEndRecordSize + qsizetype(fieldAt<quint16>(archive, at + kCommentSizeAt)) == archive.size()) return at;
  }
  return std::nullopt;
}

// An archive without entries is its end record alone, possibly with a
// comment: what the service sends when it has none of the thumbnails asked
// for. The ZIP reader refuses to open it.
bool isEmptyArchive(const QByteArray& archive) {
  const auto at = endRecordAt(archive);
  return at && fieldAt<quint16>(archive, *at + kEntryCountAt) == 0 &&
         fieldAt<quint32>(archive, *at + kDirectorySizeAt) == 0;
}

}  // namespace

std::vector<std::pair<QString, QByteArray>> readThumbnailEntries(const QByteArray& archive, const QSet<QString>& wanted,
                                                                 const ThumbnailLimits& limits) {
  if (isEmptyArchive(archive)) return {};
  auto* reader = OptionalModule::part<ZipReader>();
  if (!reader) throw ThumbnailArchiveError("Thumbnails cannot be unpacked: " + OptionalModule::error().toStdString());
  const std::unique_ptr<ZipArchive> zip = reader->open(archive);
  if (!zip) throw ThumbnailArchiveError("The thumbnail answer is not a ZIP archive");

  std::vector<std::pair<QString, QByteArray>> entries;
  std::int64_t unpacked = 0;
  for (bool more = zip->goToFirst(); more; more = zip->goToNext()) {
    const QString name = zip->currentName();
    // Folders end in "/" and so never equal an id.
    if (!wanted.contains(name)) continue;
    const std::optional<quint64> declared = zip->currentDeclaredSize();
    if (!declared) throw ThumbnailArchiveError("Cannot read a thumbnail entry");
    if (!zip->openCurrent()) throw ThumbnailArchiveError("Cannot open a thumbnail entry");
    const std::int64_t budget = limits.maxTotalBytes - unpacked;
    const bool boundByAnswer = budget < limits.maxEntryBytes;
    const std::int64_t allowed = boundByAnswer ? budget : limits.maxEntryBytes;
    QByteArray bytes = readBounded(*zip, allowed);
    const bool whole = bytes.size() <= allowed;
    const bool intact = zip->closeCurrent();
    // Skipped entries count too: many large entries under one id would
    // otherwise unpack without end.
    unpacked += bytes.size();
    if (!whole) {
      qCWarning(logSync) << "Thumbnail entry too large, skipped:" << name;
      if (boundByAnswer) break;
      continue;
    }
    // An entry that unpacks to another length than it declares, or whose
    // check sum fails, is damaged: the whole answer is refused.
    if (!intact || std::uint64_t(bytes.size()) != *declared)
      throw ThumbnailArchiveError("The thumbnail answer holds an entry that does not match its declared size");
    entries.emplace_back(name, std::move(bytes));
  }
  if (!zip->isSound()) throw ThumbnailArchiveError("The thumbnail answer is a damaged ZIP archive");
  return entries;
}

std::vector<QString> writeThumbnailEntries(const QByteArray& archive, const QHash<QString, QString>& pathById,
                                           const ThumbnailLimits& limits) {
  QSet<QString> wanted;
  for (auto it = pathById.constBegin(); it != pathById.constEnd(); ++it) wanted.insert(it.key());
  // The whole answer is read before anything is written, so a damaged one
  // changes nothing on disk.
  const auto entries = readThumbnailEntries(archive, wanted, limits);
  std::vector<QString> written;
  QSet<QString> seen;
  for (const auto& [name, bytes] : entries) {
    writeFileReplacing(pathById.value(name), bytes);
    if (!seen.contains(name)) {
      seen.insert(name);
      written.push_back(name);
    }
  }
  return written;
}

}  // namespace veltrix
