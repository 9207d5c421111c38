// The timestamp and date parsers: any text is read or refused with the
// format error; what reads is written and reads back as the same instant.

#include "fuzz_support.h"
#include "model/date.h"
#include "model/timestamp.h"
#include "model/wire_errors.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  const std::string_view text = fuzz::textOf(data, size);
  try {
    const Timestamp read = Timestamp::parse(text);
    const Timestamp again = Timestamp::parse(read.toIsoString().toStdString());
    if (again.microsecondsSinceEpoch() != read.microsecondsSinceEpoch()) {
      std::fprintf(stderr, "timestamp round trip changed the instant\n");
      std::abort();
    }
  } catch (const wire::Error&) {}
  try {
    const Date date = Date::parse(QString::fromUtf8(text.data(), qsizetype(text.size())));
    (void)date.toString();
  } catch (const wire::Error&) {}
  return 0;
}
