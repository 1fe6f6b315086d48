#pragma once

#include <QString>

#include <array>

namespace quillmere {

// The application-wide light/dark choice, in the order the settings screen offers it.
enum class AppearanceMode { system, light, dark };

inline constexpr std::array allAppearanceModes{AppearanceMode::system, AppearanceMode::light,
                                               AppearanceMode::dark};

// "System", "Light", "Dark".
QString toString(AppearanceMode mode);
// Exact match; any other stored text means following the desktop.
AppearanceMode appearanceModeFromString(const QString &text);

} // namespace quillmere
