#pragma once
// Runs a piece of a test in a chosen local time zone: sets TZ while it
// lives and puts the old zone back.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace veltrix::test {

class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~ZoneGuard() {
    had_ ? qputenv("TZ", old_) : qunsetenv("TZ");
    tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

 private:
  bool had_;
  QByteArray old_;
};

}  // namespace veltrix::test
