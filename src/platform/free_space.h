#pragma once
// Free disk space of the volume that holds a path.

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <stdexcept>

namespace veltrix {

// The platform could not tell the free space.
class FreeSpaceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FreeSpaceSource {
 public:
  virtual ~FreeSpaceSource() = default;
  // Bytes available to this user on the volume of `path`; FreeSpaceError
  // when the platform gives no number.
  virtual QCoro::Task<std::int64_t> freeBytes(QString path) = 0;
};

// The operating system's answer.
class SystemFreeSpace final : public FreeSpaceSource {
 public:
  QCoro::Task<std::int64_t> freeBytes(QString path) override;
};

}  // namespace veltrix
