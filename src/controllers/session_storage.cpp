/*
 * Passes reads and writes of the session's user and roles to StorageExtensions, turning a
 * std::exception from a read into a log entry and an empty optional.
 */
#include "controllers/session_storage.h"

#include "core/failure_log.h"
#include "core/logging.h"

#include <vector>

#include "helpers/storage_extensions.h"

namespace veltrix::session {

std::optional<User> readUser(SettingsStore& store, const SettingsKey& key) {
  try {
    return StorageExtensions::readUser(store, key);
  } catch (const std::exception& e) {
    logFailure(logSync, QStringLiteral("Stored %1 cannot be read").arg(key.text()), std::current_exception());
    return std::nullopt;
  }
}

std::optional<std::set<UserRole>> readRoles(SettingsStore& store) {
  try {
    const auto roles = StorageExtensions::readRoles(store);
    if (!roles) return std::nullopt;
    // A stored but empty list gives an empty set, distinct from nullopt; repeated roles collapse
    // into one.
    return std::set<UserRole>(roles->begin(), roles->end());
  } catch (const std::exception& e) {
    logFailure(logSync, "Stored roles cannot be read", std::current_exception());
    return std::nullopt;
  }
}

// Nothing is caught here, so an exception from the write reaches the caller.
void writeRoles(SettingsStore& store, const std::set<UserRole>& roles) {
  StorageExtensions::writeRoles(store, std::vector<UserRole>(roles.begin(), roles.end()));
}

}  // namespace veltrix::session
