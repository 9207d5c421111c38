#pragma once
// A real file system of a few hundred kilobytes for the tests of a full disk:
// a tmpfs mounted on a fresh folder, unmounted again at the end. Mounting
// needs the right to mount; where it is refused, isMounted() is false and
// the test skips.

#include <QString>
#include <QTemporaryDir>

#include <cstdint>

namespace veltrix::test {

class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::int64_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool isMounted() const { return mounted_; }
  QString path() const { return folder_.path(); }
  QString filePath(const QString& name) const { return folder_.filePath(name); }
  // Fills what is left with one file, so the next write finds no room.
  void fill();
  // Frees the room fill() took.
  void free();

 private:
  QTemporaryDir folder_;
  bool mounted_ = false;
};

}  // namespace veltrix::test
