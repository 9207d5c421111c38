#pragma once
// The process's memory figures as the kernel keeps them, for the benchmarks
// that report peak memory: a field of /proc/self/status, and a reset of the
// peak so a measurement leaves out what ran before it.

#include <fstream>
#include <string>

namespace veltrix::bench {

// A field of /proc/self/status ("VmHWM" is the peak resident size, "VmRSS"
// the current one) in kilobytes; -1 where there is none.
inline long procStatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(field) + ":";
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return -1;
}

// Starts the peak ("VmHWM") again from the current resident size.
inline void resetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

}  // namespace veltrix::bench
