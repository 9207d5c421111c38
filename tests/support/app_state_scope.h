#pragma once
// The application's state the program always registers (LocalState and,
// with it, the look the user chose), for a test of widgets or pages that
// runs without the whole client: online, in a settings store of a folder of
// its own. Registered while the scope lives; removed again when it ends.

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "controllers/local_state.h"
#include "core/settings_store.h"

namespace veltrix::test {

class AppStateScope {
 public:
  explicit AppStateScope(const QString& version = QStringLiteral("1.0"));
  ~AppStateScope();
  AppStateScope(const AppStateScope&) = delete;
  AppStateScope& operator=(const AppStateScope&) = delete;

  LocalState& state() { return *state_; }

 private:
  QTemporaryDir folder_;
  std::unique_ptr<SettingsStore> store_;
  LocalState* state_ = nullptr;
};

}  // namespace veltrix::test
