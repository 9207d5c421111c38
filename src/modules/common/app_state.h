#pragma once
// What pages show of the application's state: the signed-in user's rights,
// the online flag, the chosen look and the version. Every page reads them
// the same way, here, rather than from the service locator; a page tested
// alone runs without them: no rights, online, the theme's look, no version.

#include <QString>

#include <optional>

#include "core/observable.h"

namespace veltrix {

bool userIsGlobalAdmin();
bool userIsAnyAdmin();
bool userIsExternal();
bool clientIsOnline();
// The online flag to watch, or none.
Observable<bool>* onlineFlag();
// The user's light-mode choice, or none.
std::optional<bool> chosenLightMode();
// The program's version, or "" when unknown.
QString appVersion();

}  // namespace veltrix
