#pragma once
// The client's files (database, settings, attachments, staged photos) hold the
// user's work and sign-in details: they are readable by the user alone. Every
// folder the client makes is made here (tests/core/owner_only_test.cpp checks
// the source for any other).

#include <QFileDevice>
#include <QString>

namespace veltrix {

inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates the folder with any missing parents and limits it to the user;
// false when it cannot be created.
bool makeOwnerOnlyFolder(const QString& path);
// Limits an existing file to the user; false when that fails.
bool restrictFileToOwner(const QString& path);

}  // namespace veltrix
