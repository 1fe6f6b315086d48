#pragma once

#include "core/model/tornresponse.h"

#include <QLocale>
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

// The text beside the tray icon where a panel draws both: the flight text without its leading
// plane, which the icon already is. Any other text is kept whole.
QString labelBesideIcon(const QString &menuBarText);

// What a screen reader says for the tray item: "Quillmere", or while flying "Flying to Mexico,
// 12 minutes left". Whole minutes, so it changes once a minute rather than every second.
QString spokenTrayText(const std::optional<TornResponse> &data, qint64 travelSecondsRemaining);

// The summary every tray shows on hover, the last error included ("Error: HTTP Error: 500").
// While flying it names where to and when the plane lands: the label already counts the
// seconds, and a tooltip that stays put all flight spares the panel a new one every second.
struct TrayToolTip {
    QString title;
    QString description;
    bool operator==(const TrayToolTip &) const = default;
    // Title and description as lines of one text, for trays with a plain-text tooltip.
    QString text() const;
};

// `lastAlert`, when given, is the last line ("Last alert: …").
TrayToolTip trayToolTip(const std::optional<TornResponse> &data,
                        const std::optional<QString> &errorMsg, const QLocale &locale,
                        const QString &lastAlert = {});

// "Lands at 14:05" in the locale's short time; empty without a landing time.
QString landsAtText(qint64 timestamp, const QLocale &locale);

// Symbol name: error, then abroad, then full energy, then the plain bolt.
QString menuBarIcon(const std::optional<TornResponse> &data,
                    const std::optional<QString> &errorMsg);

// Whole-name, case-insensitive lookup; unknown names give the globe emoji.
QString flagForDestination(const QString &destination);
// "Flying to <destination>", the flight's title wherever it is shown.
QString flyingToText(const QString &destination);

// "0:00" for zero and below, "m:ss" under an hour, else "h:mm:ss" with unwrapped hours.
QString formatShortTime(qint64 seconds);

} // namespace quillmere
