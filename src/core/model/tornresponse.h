#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class QJsonObject;

namespace quillmere {

// One resource bar (energy, nerve, happy, life).
struct Bar {
    qint64 current = 0;
    qint64 maximum = 0;
    std::optional<double> increment;
    std::optional<qint64> interval;
    std::optional<qint64> ticktime;
    std::optional<qint64> fulltime;

    // current / maximum * 100; 0 when maximum <= 0. Not clamped.
    double percentage() const;
    bool operator==(const Bar &) const = default;
};

struct Bars {
    Bar energy;
    Bar nerve;
    Bar life;
    Bar happy;
    bool operator==(const Bars &) const = default;
};

// Seconds left on each cooldown; 0 means ready.
struct Cooldowns {
    qint64 drug = 0;
    qint64 medical = 0;
    qint64 booster = 0;
    bool operator==(const Cooldowns &) const = default;
};

struct Travel {
    std::optional<QString> destination; // "Torn" when at home
    std::optional<qint64> timestamp;    // landing, Unix seconds
    std::optional<qint64> departed;     // Unix seconds
    std::optional<qint64> timeLeft;     // seconds of flight left when the reply was made

    bool isTraveling() const;
    bool isAbroad() const;
    std::optional<QDateTime> arrivalDate() const;
    // Seconds to landing, never below 0. `fetchTime` is when the reply was received.
    qint64 remainingSeconds(const QDateTime &fetchTime, const QDateTime &now) const;
    bool operator==(const Travel &) const = default;
};

struct Status {
    std::optional<QString> description;
    std::optional<QString> details;
    std::optional<QString> state; // "Okay", "Hospital", "Jail", ...
    std::optional<qint64> until;  // Unix seconds

    bool isInHospital() const;
    bool isInJail() const;
    bool isOkay() const;
    qint64 timeRemaining(const QDateTime &now) const;
    bool operator==(const Status &) const = default;
};

// A chain's timeout as the game sends it: seconds left until the chain breaks, counted from the
// reply. Values above 1e9 are taken as an absolute Unix time.
qint64 chainTimeoutRemaining(qint64 timeout, const QDateTime &fetchTime, const QDateTime &now);
// A chain timeout as read from a reply: seconds left within ten years, or a Unix time; anything
// else reads as absent.
std::optional<qint64> chainTimeout(std::optional<qint64> timeout);

struct Chain {
    std::optional<qint64> current;
    std::optional<qint64> maximum;
    std::optional<qint64> timeout;
    std::optional<qint64> cooldown;

    bool isActive() const;
    bool isOnCooldown() const;
    // Seconds until the chain breaks; 0 when none or passed.
    qint64 timeoutRemaining(const QDateTime &fetchTime, const QDateTime &now) const;
    bool operator==(const Chain &) const = default;
};

struct TornEvent {
    qint64 timestamp = 0;
    QString event; // may hold markup
    std::optional<qint64> seen;

    qint64 id() const { return timestamp; }
    // The text with markup tags removed; entities are left as they are.
    QString cleanEvent() const;
    bool operator==(const TornEvent &) const = default;
};

struct TornMessage {
    std::optional<QString> name;
    std::optional<QString> type;
    std::optional<QString> title;
    std::optional<qint64> timestamp;
    std::optional<qint64> read; // 0 = unread
    bool operator==(const TornMessage &) const = default;
};

struct TornError {
    qint64 code = 0;
    QString error;
    bool operator==(const TornError &) const = default;
};

// The decoded user reply. Immutable once handed on.
struct TornResponse {
    std::optional<QString> name;
    std::optional<qint64> playerId;
    std::optional<Bar> energy;
    std::optional<Bar> nerve;
    std::optional<Bar> life;
    std::optional<Bar> happy;
    std::optional<Cooldowns> cooldowns;
    std::optional<Travel> travel;
    std::optional<Status> status;
    std::optional<Chain> chain;
    // Map keys carry no meaning. Entries come in key order (QJsonObject iterates sorted), which
    // is the order equal timestamps keep in recentEvents(). An empty JSON array reads as empty.
    std::optional<QList<std::pair<QString, TornEvent>>> events;
    std::optional<QList<std::pair<QString, TornMessage>>> messages;
    std::optional<TornError> error;

    std::optional<Bars> bars() const;
    qint64 unreadMessagesCount() const;
    // Newest first, stable for equal timestamps.
    QList<TornEvent> recentEvents() const;
    // Drops all but the `count` entries recentEvents() leads with, keeping their order.
    void keepNewestEvents(qsizetype count);
    // Drops the messages unreadMessagesCount() leaves out: their count is all the app shows.
    void keepUnreadMessages();
    bool operator==(const TornResponse &) const = default;
};

// Strict decoding: either a complete record or nothing. `error` (optional) receives a short,
// key-free reason for logs.
std::optional<TornResponse> decodeTornResponse(const QByteArray &body, QString *error = nullptr);
std::optional<TornResponse> decodeTornResponse(const QJsonObject &object, QString *error = nullptr);

} // namespace quillmere
