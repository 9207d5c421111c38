#pragma once
// The entry point every fuzz target defines, and what the targets share. A
// target must never crash, hang or leak on any input; errors the readers
// raise for bad input are expected and caught.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace veltrix::fuzz {

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A Qt application for the targets that need an event loop or threads; made
// once per process.
void ensureApplication();

}  // namespace veltrix::fuzz
