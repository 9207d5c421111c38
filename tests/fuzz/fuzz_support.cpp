/*
 * Creates the process's Qt core application on demand; the arguments are static because Qt keeps
 * referring to them.
 */
#include "fuzz_support.h"

#include <QCoreApplication>

namespace veltrix::fuzz {

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "veltrix-fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

}  // namespace veltrix::fuzz
