#pragma once
// Every key of the settings store and its codec: the typed values, each
// under its fixed key and in the form that earlier versions of the client
// stored. No other file spells a key: the store takes only the keys below.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/settings_store.h"

namespace veltrix {

class LotGridConfig;
class TaskFilterPrefs;
class Timestamp;
class User;
enum class UserRole : int;

struct SettingsKeys {
  // ISO-8601 text of the service's time of the last sync (writeDate, readDate).
  static inline const SettingsKey kLastSyncServerTime{QStringLiteral("lastSyncServerTime")};
  // The signed-in user and the one before, list form (writeUser, readUser).
  static inline const SettingsKey kUser{QStringLiteral("user")};
  static inline const SettingsKey kLastUser{QStringLiteral("lastUser")};
  // A JSON array of role codes (writeRoles, readRoles).
  static inline const SettingsKey kRoles{QStringLiteral("roles")};
  // The user's own lot grid columns, list form (writeLotGridConfig ...).
  static inline const SettingsKey kLotGridConfig{QStringLiteral("lotGridConfig")};
  // A JSON array of the task names the tasks filter leaves out (readStringList).
  static inline const SettingsKey kTaskFilterExcludeNames{QStringLiteral("taskFilterExcludeNames")};
  // The order-tasks page's filter as compact JSON text (writeTaskFilterPrefs ...).
  static inline const SettingsKey kTaskSortConfig{QStringLiteral("taskSortConfig")};
  // The look: 0 follows the system, 1 light, 2 dark (LocalState).
  static inline const SettingsKey kThemeMode{QStringLiteral("themeMode")};
};

namespace StorageExtensions {

// "lastSyncServerTime": ISO-8601 text, e.g. 2024-05-01T12:34:56.789Z.
void writeDate(SettingsStore& store, const Timestamp& time);
// Nothing when absent; throws when the text is no ISO-8601 date and time.
std::optional<Timestamp> readDate(SettingsStore& store);

// A user under "user" or "lastUser": its list form as JSON text. Reading
// throws the serializer's error for a text that is no stored user.
void writeUser(SettingsStore& store, const SettingsKey& key, const User& user);
std::optional<User> readUser(SettingsStore& store, const SettingsKey& key);

// "roles": a JSON array of the role codes in the given order, e.g. [1,3].
void writeRoles(SettingsStore& store, const std::vector<UserRole>& roles);
// In stored order without repeats; an unknown code reads as undefined.
// Nothing when absent; throws when the text is not an array of integers.
std::optional<std::vector<UserRole>> readRoles(SettingsStore& store);

// "lotGridConfig": the user's own column configuration in list form.
void writeLotGridConfig(SettingsStore& store, const LotGridConfig& config);
std::optional<LotGridConfig> readLotGridConfig(SettingsStore& store);
void removeLotGridConfig(SettingsStore& store);

// "taskFilterExcludeNames": a JSON array of texts; empty when absent. Throws
// when the stored text is not such an array.
QStringList readStringList(SettingsStore& store);

// "taskSortConfig": the task filter's JSON object as compact text.
void writeTaskFilterPrefs(SettingsStore& store, const TaskFilterPrefs& prefs);
// Nothing when absent; throws (nlohmann's parse error or
// TaskFilterPrefsFormatError) when the text is not such an object.
std::optional<TaskFilterPrefs> readTaskFilterPrefs(SettingsStore& store);
void removeTaskFilterPrefs(SettingsStore& store);

}  // namespace StorageExtensions
}  // namespace veltrix
