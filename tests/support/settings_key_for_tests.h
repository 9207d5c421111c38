#pragma once
// Settings keys of a test's own choosing, for the tests of the store itself
// (any name, as in a file written by hand) and the fuzzing of its file. The
// program's own code takes its keys from SettingsKeys only.

#include <QString>

#include "core/settings_store.h"

namespace veltrix {

struct SettingsKeysForTests {
  static SettingsKey make(const QString& text) { return SettingsKey(text); }
};

namespace test {
inline SettingsKey settingsKey(const QString& text) { return SettingsKeysForTests::make(text); }
}  // namespace test

}  // namespace veltrix
