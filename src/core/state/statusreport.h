#pragma once

#include "core/model/accountdetails.h"
#include "core/model/tornresponse.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quillmere {

class AppState;

// What other programs (panels, scripts) are told about the player. Every "seconds" value is
// counted from `fetchTime`, the instant the reply was received, to `now`.
struct StatusInputs {
    std::optional<TornResponse> data;
    QDateTime fetchTime;
    QDateTime lastUpdated;
    std::optional<QString> error;
    std::optional<int> apiRequestsLastMinute;
    // For the bank term's end among the countdowns ahead.
    std::optional<MoneyData> money = std::nullopt;
};

// The status record every presenter shows: `--status` (text, JSON, waybar), the D-Bus
// Status() and `--check`, which adds its own members beside these. Every member is null until
// known.
QJsonObject statusJson(const StatusInputs &inputs, const QDateTime &now);
// The inputs as the state object holds them now.
StatusInputs statusInputsOf(const AppState &state);
// One line for a waybar custom module: text, tooltip, class and percentage.
QJsonObject waybarJson(const QJsonObject &status);
// A few lines for a person at a terminal.
QString statusSummary(const QJsonObject &status);
// Seconds until the soonest countdown in the report ends (landing, hospital or jail release, a
// cooldown, a chain break, a bar filling); nothing when none is running.
std::optional<qint64> secondsToNextCountdownEnd(const QJsonObject &status);
// How long to wait before announcing the report again because a countdown in it ended: a little
// after the soonest end, and never longer than a timer can wait. Nothing when none is running.
std::optional<int> announcementDelayMs(const QJsonObject &status);
// The same for the report of `inputs` at `now`, counting as well every moment its `upcoming`
// list passes (the bank term, the daily reset, ...), to the millisecond. Since the daily reset is
// always ahead, there is always a next moment.
int announcementDelayMs(const StatusInputs &inputs, const QDateTime &now);

} // namespace quillmere
