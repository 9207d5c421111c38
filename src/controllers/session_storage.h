#pragma once
// Reads of the stored user and roles (keys in helpers/storage_extensions.h) that a damaged entry cannot stop: it counts
// as absent (and is logged), so the program still starts and the next sign-in replaces it.

#include <QString>

#include <optional>
#include <set>

#include "helpers/storage_extensions.h"
#include "model/user.h"
#include "model/user_role.h"

namespace veltrix {

class SettingsStore;

namespace session {

std::optional<User> readUser(SettingsStore& store, const SettingsKey& key);
std::optional<std::set<UserRole>> readRoles(SettingsStore& store);
void writeRoles(SettingsStore& store, const std::set<UserRole>& roles);

}  // namespace session
}  // namespace veltrix
