// The settings file as the store reads it at start, then every typed read
// the client makes of it: a damaged file is set aside, a value of the wrong
// kind is refused with an error, never a crash.

#include "core/settings_store.h"
#include "fuzz_support.h"
#include "helpers/storage_extensions.h"
#include "model/lot_grid_config.h"
#include "model/timestamp.h"
#include "model/user.h"
#include "model/user_role.h"
#include "support/settings_key_for_tests.h"

#include <QFile>
#include <QTemporaryDir>

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  using namespace veltrix::StorageExtensions;
  fuzz::ensureApplication();
  static QTemporaryDir folder;
  const QString name = QStringLiteral("fuzz");
  QFile::remove(folder.filePath(name + QStringLiteral(".bak")));
  {
    QFile file(folder.filePath(name + QStringLiteral(".gs")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  SettingsStore store(name, folder.path());
  const QStringList keys = store.keys();
  for (const QString& key : keys) {
    try {
      (void)store.readString(test::settingsKey(key));
    } catch (const std::exception&) {}
    try {
      (void)store.readInt(test::settingsKey(key));
    } catch (const std::exception&) {}
  }
  auto attempt = [](auto&& read) {
    try {
      read();
    } catch (const std::exception&) {}
  };
  attempt([&] { (void)readDate(store); });
  attempt([&] { (void)readUser(store, SettingsKeys::kUser); });
  attempt([&] { (void)readUser(store, SettingsKeys::kLastUser); });
  attempt([&] { (void)readRoles(store); });
  attempt([&] { (void)readLotGridConfig(store); });
  attempt([&] { (void)readStringList(store); });
  return 0;
}
