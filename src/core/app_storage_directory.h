#pragma once
// The application storage folder: the database, the settings store and the
// attachment folders live in it.

#include <QString>

namespace veltrix {

// The folder, created with its parents when needed; throws std::runtime_error
// when it cannot be created.
//  - "VELTRIX_DATA_DIR" set: that folder (local runs and tests).
//  - Windows: "LOCALAPPDATA" followed by "\Orvell\Veltrix"; without that
//    variable, the user's documents folder (not created here).
//  - Elsewhere: the user's data folder followed by "/Orvell/Veltrix".
QString getAppStorageDirectory();

}  // namespace veltrix
