#include "controllers/session_storage.h"

#include <QDebug>

#include <nlohmann/json.hpp>

#include "core/settings_store.h"
#include "model/serializers.h"

namespace veltrix::session {

namespace {
UserRole roleOf(std::int64_t code) {
  return code >= 0 && code <= static_cast<int>(UserRole::office) ? static_cast<UserRole>(code) : UserRole::undefined;
}
}  // namespace

std::optional<User> readUser(SettingsStore& store, const QString& key) {
  try {
    const auto text = store.readString(key);
    if (!text) return std::nullopt;
    return serializers().fromText<User>(text->toStdString());
  } catch (const std::exception& e) {
    qDebug().noquote() << "Stored " + key + " cannot be read: " + QString::fromUtf8(e.what());
    return std::nullopt;
  }
}

void writeUser(SettingsStore& store, const QString& key, const User& user) {
  store.writeString(key, QString::fromStdString(serializers().toText(user)));
}

std::optional<std::set<UserRole>> readRoles(SettingsStore& store) {
  try {
    const auto text = store.readString(kRolesKey);
    if (!text) return std::nullopt;
    const auto json = nlohmann::json::parse(text->toStdString());
    if (!json.is_array()) throw std::runtime_error("not a JSON array");
    std::set<UserRole> roles;
    for (const auto& code : json) roles.insert(code.is_number_integer() ? roleOf(code.get<std::int64_t>()) : UserRole::undefined);
    return roles;
  } catch (const std::exception& e) {
    qDebug().noquote() << "Stored roles cannot be read: " + QString::fromUtf8(e.what());
    return std::nullopt;
  }
}

void writeRoles(SettingsStore& store, const std::set<UserRole>& roles) {
  nlohmann::json codes = nlohmann::json::array();
  for (UserRole role : roles) codes.push_back(static_cast<int>(role));
  store.writeString(kRolesKey, QString::fromStdString(codes.dump()));
}

std::set<UserRole> rolesFromCodes(const std::set<int>& codes) {
  std::set<UserRole> roles;
  for (int code : codes) roles.insert(roleOf(code));
  return roles;
}

}  // namespace veltrix::session
