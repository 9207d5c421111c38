#pragma once
// Typed values of the settings store, each under its fixed key and in the
// form that earlier versions of the client stored.

#include <QStringList>

#include <optional>

namespace veltrix {

class SettingsStore;
class Timestamp;

namespace StorageExtensions {

// "lastSyncServerTime": ISO-8601 text, e.g. 2024-05-01T12:34:56.789Z.
void writeDate(SettingsStore& store, const Timestamp& time);
// Nothing when absent; throws when the text is no ISO-8601 date and time.
std::optional<Timestamp> readDate(SettingsStore& store);

// "taskFilterExcludeNames": a JSON array of texts; empty when absent. Throws
// when the stored text is not such an array.
QStringList readStringList(SettingsStore& store);

}  // namespace StorageExtensions
}  // namespace veltrix
