#pragma once
// The ZIP answer of a thumbnail request: each file entry named exactly by a
// requested attachment id holds that attachment's thumbnail. Entry names are
// only ever compared with the ids, never used as paths, and what an answer
// may unpack is bounded, so a hostile archive can neither write elsewhere nor
// fill the disk. Archives are unpacked by the optional module; without it
// every archive is refused as unreadable.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace veltrix {

class ThumbnailArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ThumbnailLimits {
  // An entry that unpacks to more is skipped.
  std::int64_t maxEntryBytes = 8 * 1024 * 1024;
  // Reading stops once the answer has unpacked this much.
  std::int64_t maxTotalBytes = 128 * 1024 * 1024;
};

// The entries named by one of `wanted`, in archive order, repeats included,
// each whole. Throws ThumbnailArchiveError for an unreadable archive or an
// entry whose content does not match its declared size and check sum.
std::vector<std::pair<QString, QByteArray>> readThumbnailEntries(const QByteArray& archive, const QSet<QString>& wanted,
                                                                 const ThumbnailLimits& limits = {});

// Writes every entry named by a key of `pathById` to its path (folders
// created, an existing file replaced) and returns the ids written, each once,
// in archive order. Throws ThumbnailArchiveError for an unreadable or damaged
// archive, before writing anything, and std::runtime_error when a file cannot
// be written; files written before stay.
std::vector<QString> writeThumbnailEntries(const QByteArray& archive, const QHash<QString, QString>& pathById,
                                           const ThumbnailLimits& limits = {});

}  // namespace veltrix
