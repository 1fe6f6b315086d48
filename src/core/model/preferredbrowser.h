#pragma once

#include <QString>

#include <array>
#include <optional>

namespace quillmere {

// The browser the user picked for game pages. The text value is both the stored setting and the
// name shown in the picker.
enum class PreferredBrowser { system, safari, chrome, firefox, edge, brave, chromium };

// Picker order.
inline constexpr std::array allPreferredBrowsers{
    PreferredBrowser::system,   PreferredBrowser::safari, PreferredBrowser::chrome,
    PreferredBrowser::firefox,  PreferredBrowser::edge,   PreferredBrowser::brave,
    PreferredBrowser::chromium,
};

// "System Default", "Safari", "Google Chrome", "Firefox", "Microsoft Edge", "Brave", "Chromium".
QString toString(PreferredBrowser browser);
// Exact, case-sensitive match of the text value.
std::optional<PreferredBrowser> preferredBrowserFromString(const QString &text);
// What a stored setting means: an exact text value gives its browser, anything else the system.
PreferredBrowser preferredBrowserFromStoredValue(const std::optional<QString> &stored);

} // namespace quillmere
