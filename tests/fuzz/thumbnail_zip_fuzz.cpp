// The ZIP answer of a thumbnail request: any bytes are unpacked within the
// limits or refused with ThumbnailArchiveError.

#include "controllers/thumbnail_archive.h"
#include "fuzz_support.h"
#include "optional/optional_module.h"
#include "optional/zip_reader.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The archive reader lives in the optional module, built beside the program;
// without it every input would only be refused, and nothing fuzzed.
void findTheModule() {
  using namespace veltrix;
  OptionalModule::lookIn({QStringLiteral(VELTRIX_PROGRAM_DIR)});
  if (OptionalModule::part<ZipReader>()) return;
  std::fprintf(stderr, "no archive reader: %s\n", qPrintable(OptionalModule::error()));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  static const bool found = (findTheModule(), true);
  (void)found;
  static const QSet<QString> wanted{QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("a-1")};
  // Small limits, so the fuzzer reaches them.
  const ThumbnailLimits limits{64 * 1024, 256 * 1024};
  try {
    (void)readThumbnailEntries(fuzz::bytesOf(data, size), wanted, limits);
  } catch (const ThumbnailArchiveError&) {}
  return 0;
}
