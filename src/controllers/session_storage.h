#pragma once
// The session's keys in the settings store, and reads of the stored user and
// roles that a damaged entry cannot stop: it counts as absent (and is
// logged), so the program still starts and the next sign-in replaces it.

#include <QString>

#include <optional>
#include <set>

#include "model/user.h"
#include "model/user_role.h"

namespace veltrix {

class SettingsStore;

namespace session {

inline const QString kUserKey = QStringLiteral("user");
inline const QString kLastUserKey = QStringLiteral("lastUser");
inline const QString kRolesKey = QStringLiteral("roles");
inline const QString kLastSyncServerTimeKey = QStringLiteral("lastSyncServerTime");

std::optional<User> readUser(SettingsStore& store, const QString& key);
std::optional<std::set<UserRole>> readRoles(SettingsStore& store);
void writeRoles(SettingsStore& store, const std::set<UserRole>& roles);

}  // namespace session
}  // namespace veltrix
