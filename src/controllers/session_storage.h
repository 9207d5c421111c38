#pragma once
// The session's values in the settings store: the user under "user" and
// "lastUser" (JSON text of the wire list form) and the role set under
// "roles" (a JSON array of role codes).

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

// Nothing when the key is absent, and also when the stored text cannot be
// read (logged): a damaged entry must not keep the program from starting.
std::optional<User> readUser(SettingsStore& store, const QString& key);
void writeUser(SettingsStore& store, const QString& key, const User& user);

// Nothing when absent or unreadable; codes outside the enumeration read as
// undefined.
std::optional<std::set<UserRole>> readRoles(SettingsStore& store);
// Compact JSON, e.g. [1,3]; an empty set is [].
void writeRoles(SettingsStore& store, const std::set<UserRole>& roles);

// Role codes as the service sends them (-1 for an unknown one).
std::set<UserRole> rolesFromCodes(const std::set<int>& codes);

}  // namespace session
}  // namespace veltrix
