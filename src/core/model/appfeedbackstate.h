#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>

#include <optional>

namespace quillmere {

// Bookkeeping of the "Enjoying Quillmere?" question.
struct AppFeedbackState {
    QDateTime firstLaunchDate;
    bool hasResponded = false;
    qint64 dismissCount = 0;
    std::optional<QDateTime> lastDismissedDate;

    bool operator==(const AppFeedbackState &) const = default;
};

QJsonObject toJson(const AppFeedbackState &state);
std::optional<AppFeedbackState> decodeAppFeedbackState(const QJsonObject &object);

QByteArray encodeAppFeedbackState(const AppFeedbackState &state);
std::optional<AppFeedbackState> decodeAppFeedbackState(const QByteArray &json);

} // namespace quillmere
