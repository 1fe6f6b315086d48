#pragma once

#include "core/model/tornresponse.h"

#include <QString>

#include <optional>

namespace quillmere {

// What the tray item shows: exactly one of a text (while flying) or a symbol name.
struct MenuBarContent {
    std::optional<QString> text;
    std::optional<QString> symbol;
    bool operator==(const MenuBarContent &) const = default;
};

// The flight text wins over everything, even a present error.
MenuBarContent menuBarContent(const std::optional<TornResponse> &data,
                              const std::optional<QString> &errorMsg,
                              qint64 travelSecondsRemaining);

// Symbol name: error, then abroad, then full energy, then the plain bolt.
QString menuBarIcon(const std::optional<TornResponse> &data,
                    const std::optional<QString> &errorMsg);

// Whole-name, case-insensitive lookup; unknown names give the globe emoji.
QString flagForDestination(const QString &destination);

// "0:00" for zero and below, "m:ss" under an hour, else "h:mm:ss" with unwrapped hours.
QString formatShortTime(qint64 seconds);

} // namespace quillmere
