#pragma once
// The module of optional parts: the code that needs a large library used in
// one place only (PDF pages, the dashboard's charts, directory sign-in, ZIP
// archives) is built as a shared module of ours that the program loads the
// first time one of those parts is needed. Start-up then maps none of those
// libraries, and a missing module costs only its parts, each of which tells
// the user so. Each part is an interface of this folder; the module's one
// root object implements them all.

#include <QObject>
#include <QString>
#include <QStringList>

namespace veltrix {

class OptionalModule {
 public:
  // The file name of the module, without the platform's prefix and suffix.
  static constexpr const char* kName = "veltrix_optional_parts";

  // The part `Interface` of the module, loaded on first use from any thread;
  // null when the module is missing or cannot be loaded (see error()).
  template <typename Interface>
  static Interface* part() {
    return qobject_cast<Interface*>(instance());
  }
  // Why the module is not there, in words for the user; empty once loaded.
  static QString error();
  // Whether the module has been looked for (loaded, or found missing or
  // broken): part() then answers at once, without loading anything.
  static bool isLookedFor();

  // Where the module is looked for: beside the executable only, so that no
  // code is loaded from a folder the installation does not own.
  static QStringList defaultFolders();
  // Looks in `folders` only from now on; a module loaded before stays
  // loaded but is found again only if it is in one of them. For tests.
  static void lookIn(QStringList folders);

 private:
  static QObject* instance();
};

}  // namespace veltrix
