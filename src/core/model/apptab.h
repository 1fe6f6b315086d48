#pragma once

#include <QString>

#include <array>
#include <optional>

namespace quillmere {

// The window's tabs, in tab-bar order.
enum class AppTab { status, travel, money, attacks, faction, watchlist };

inline constexpr std::array allAppTabs{AppTab::status,  AppTab::travel,  AppTab::money,
                                       AppTab::attacks, AppTab::faction, AppTab::watchlist};

// The visible title, which is also the stored text: "Status", "Travel", ...
QString toString(AppTab tab);
// Symbol name of the tab's icon, such as "chart.bar.fill".
QString icon(AppTab tab);
// Exact, case-sensitive match of the title; any other text gives no tab.
std::optional<AppTab> appTabFromString(const QString &text);

} // namespace quillmere
