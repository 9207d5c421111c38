#pragma once
// The sample world of the local stand-in: a division with two markets,
// builders, communities, lots at various stages, notes and users.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "model/user.h"
#include "model/user_role.h"

namespace veltrix::sample {

struct SampleUser {
  User user;
  QString password;
  QList<UserRole> roles;
};

// The users who can sign in to the stand-in.
const QList<SampleUser>& sampleUsers();
// The user with that name and password, when there is one.
std::optional<SampleUser> findUser(const QString& username, const QString& password);

// The answer of "/sync/fetch": one initial batch with everything.
QByteArray initialSyncAnswer();

}  // namespace veltrix::sample
