#pragma once
// What pages show of the application's state: the signed-in user's rights,
// the online flag, the chosen look and the version. Every page reads them
// the same way, here, rather than from the service locator. The program
// always has them, so a page's test registers them as well.

#include <QString>

#include "core/observable.h"

namespace veltrix {

bool userIsGlobalAdmin();
bool userIsAnyAdmin();
bool userIsExternal();
bool clientIsOnline();
// The online flag to watch.
Observable<bool>& onlineFlag();
// The user's light-mode choice.
bool chosenLightMode();
// The program's version.
QString appVersion();

}  // namespace veltrix
