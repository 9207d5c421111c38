#pragma once

namespace veltrix {

// The look the user chose, as stored: 0 system, 1 light, 2 dark.
enum class ThemeMode { system = 0, light = 1, dark = 2 };

}  // namespace veltrix
