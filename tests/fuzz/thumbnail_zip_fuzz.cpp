// The ZIP answer of a thumbnail request: any bytes are unpacked within the
// limits or refused with ThumbnailArchiveError.

#include "controllers/thumbnail_archive.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  static const QSet<QString> wanted{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("a-1")};
  // Small limits, so the fuzzer reaches them.
  const ThumbnailLimits limits{64 * 1024, 256 * 1024};
  try {
    (void)readThumbnailEntries(fuzz::bytesOf(data, size), wanted, limits);
  } catch (const ThumbnailArchiveError&) {
  }
  return 0;
}
