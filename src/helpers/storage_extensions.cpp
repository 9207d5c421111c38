#include "helpers/storage_extensions.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "core/settings_store.h"
#include "model/timestamp.h"

namespace veltrix::StorageExtensions {
namespace {
const QString kLastSyncServerTime = QStringLiteral("lastSyncServerTime");
const QString kTaskFilterExcludeNames = QStringLiteral("taskFilterExcludeNames");
}  // namespace

void writeDate(SettingsStore& store, const Timestamp& time) {
  store.writeString(kLastSyncServerTime, time.toIsoString());
}

std::optional<Timestamp> readDate(SettingsStore& store) {
  const auto text = store.readString(kLastSyncServerTime);
  if (!text) return std::nullopt;
  return Timestamp::parse(*text);
}

QStringList readStringList(SettingsStore& store) {
  const auto text = store.readString(kTaskFilterExcludeNames);
  if (!text) return {};
  const auto json = nlohmann::json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
  const auto refuse = [] {
    return std::runtime_error("Setting \"taskFilterExcludeNames\" is not a JSON array of texts");
  };
  if (!json.is_array()) throw refuse();
  QStringList names;
  for (const auto& element : json) {
    if (!element.is_string()) throw refuse();
    names << QString::fromStdString(element.get<std::string>());
  }
  return names;
}

}  // namespace veltrix::StorageExtensions
