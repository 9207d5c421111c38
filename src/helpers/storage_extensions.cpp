/*
 * Keeps typed values in the text-only settings store, each under a fixed key or, for users, under
 * the key the caller names. Records pass through the shared serializers, role codes and task names
 * are JSON arrays, and the task filter brings its own JSON form. The optional readers give nothing
 * for an absent key, so a caller can tell "never stored" from a stored empty value. Stored text
 * that cannot be decoded surfaces as an exception instead of being taken for absent.
 */
#include "helpers/storage_extensions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

#include "core/settings_store.h"
#include "helpers/task_filter_prefs.h"
#include "model/lot_grid_config.h"
#include "model/serializers.h"
#include "model/timestamp.h"
#include "model/user.h"
#include "model/user_role.h"

namespace veltrix::StorageExtensions {
namespace {

template <class T>
void writeRecord(SettingsStore& store, const SettingsKey& key, const T& value) {
  store.writeString(key, QString::fromStdString(serializers().toText(value)));
}

// T must be given explicitly, as in readRecord<User>, because it appears only in the return type.
template <class T>
std::optional<T> readRecord(SettingsStore& store, const SettingsKey& key) {
  const auto text = store.readString(key);
  if (!text) return std::nullopt;
  return serializers().fromText<T>(text->toStdString());
}

// The JSON array stored under `key` whose every element `isElement` accepts;
// nothing when absent. Any other text is refused, naming the setting and
// `elements`, what the array holds.
template <class IsElement>
std::optional<nlohmann::json> readArray(SettingsStore& store, const SettingsKey& key, const char* elements,
                                        IsElement&& isElement) {
  const auto text = store.readString(key);
  if (!text) return std::nullopt;
  // With exceptions off, malformed text becomes a discarded value, which is no array, so it ends
  // in the same error below as well-formed JSON of the wrong shape.
  auto json = nlohmann::json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
  // The array test has to come first: nlohmann iterates a lone number as one element, so the text
  // 5 would otherwise pass as a list of role codes. An empty array passes.
  if (!json.is_array() || !std::all_of(json.begin(), json.end(), isElement)) {
    throw std::runtime_error("Setting \"" + key.text().toStdString() + "\" is not a JSON array of " + elements);
  }
  return json;
}
}  // namespace

void writeDate(SettingsStore& store, const Timestamp& time) {
  store.writeString(SettingsKeys::kLastSyncServerTime, time.toIsoString());
}

std::optional<Timestamp> readDate(SettingsStore& store) {
  const auto text = store.readString(SettingsKeys::kLastSyncServerTime);
  if (!text) return std::nullopt;
  return Timestamp::parse(*text);
}

void writeUser(SettingsStore& store, const SettingsKey& key, const User& user) { writeRecord(store, key, user); }

std::optional<User> readUser(SettingsStore& store, const SettingsKey& key) { return readRecord<User>(store, key); }

void writeRoles(SettingsStore& store, const std::vector<UserRole>& roles) {
  auto codes = nlohmann::json::array();
  for (const auto role : roles) codes.push_back(wire::enumCode(role));
  store.writeString(SettingsKeys::kRoles, QString::fromStdString(codes.dump()));
}

// A stored [] gives an empty vector, not nullopt. A fraction such as 1.0 is no JSON integer and
// makes the whole read throw.
std::optional<std::vector<UserRole>> readRoles(SettingsStore& store) {
  const auto json = readArray(store, SettingsKeys::kRoles, "role codes",
                              [](const nlohmann::json& element) { return element.is_number_integer(); });
  if (!json) return std::nullopt;
  std::vector<UserRole> roles;
  for (const auto& element : *json) {
    const auto role = wire::enumTryFromCode<UserRole>(element.get<std::int64_t>()).value_or(UserRole::undefined);
    // Repeats are dropped after decoding, so several different unknown codes leave a single
    // undefined, at the place of the first one.
    if (std::find(roles.begin(), roles.end(), role) == roles.end()) roles.push_back(role);
  }
  return roles;
}

void writeLotGridConfig(SettingsStore& store, const LotGridConfig& config) {
  writeRecord(store, SettingsKeys::kLotGridConfig, config);
}

std::optional<LotGridConfig> readLotGridConfig(SettingsStore& store) {
  return readRecord<LotGridConfig>(store, SettingsKeys::kLotGridConfig);
}

void removeLotGridConfig(SettingsStore& store) { store.remove(SettingsKeys::kLotGridConfig); }

// Unlike readRoles, this gives the same empty list for an absent key and for a stored [].
QStringList readStringList(SettingsStore& store) {
  const auto json = readArray(store, SettingsKeys::kTaskFilterExcludeNames, "texts",
                              [](const nlohmann::json& element) { return element.is_string(); });
  QStringList names;
  if (!json) return names;
  for (const auto& element : *json) names << QString::fromStdString(element.get<std::string>());
  return names;
}

void writeTaskFilterPrefs(SettingsStore& store, const TaskFilterPrefs& prefs) {
  store.writeString(SettingsKeys::kTaskSortConfig, QString::fromStdString(prefs.toJson().dump()));
}

std::optional<TaskFilterPrefs> readTaskFilterPrefs(SettingsStore& store) {
  const auto text = store.readString(SettingsKeys::kTaskSortConfig);
  if (!text) return std::nullopt;
  // Parsing runs with exceptions on, so malformed text throws here, before fromJson checks the
  // kinds of the values.
  return TaskFilterPrefs::fromJson(nlohmann::ordered_json::parse(text->toStdString()));
}

void removeTaskFilterPrefs(SettingsStore& store) { store.remove(SettingsKeys::kTaskSortConfig); }

}  // namespace veltrix::StorageExtensions
