#pragma once

#include "core/forward/forwardmessage.h"
#include "core/forward/forwardtarget.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

namespace quillmere {

class Clock;
class WebPoster;

// When alerts are forwarded.
enum class ForwardMode { whileLocked, always };
QString toString(ForwardMode mode); // "While the screen is locked", "Always"
std::optional<ForwardMode> forwardModeFromString(const QString &text);
bool shouldForward(ForwardMode mode, bool screenLocked);

// Sends the app's alerts to the player's phone. Alerts close together go out as one message; a
// failed send is tried once more after a while and then dropped, and the failure is kept for
// the settings screen. Nothing here ever waits: the desktop notification is never held up.
class AlertForwarder final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertForwarder)
public:
    struct Timing {
        std::chrono::milliseconds batch{std::chrono::seconds(5)};
        std::chrono::milliseconds retry{std::chrono::seconds(60)};
    };

    AlertForwarder(WebPoster &poster, const Clock &clock, Timing timing, QObject *parent = nullptr);
    AlertForwarder(WebPoster &poster, const Clock &clock, QObject *parent = nullptr);

    // No target: nothing is forwarded. The token is only used for ntfy.
    void setTarget(const std::optional<ForwardTarget> &target, const QString &token = QString());
    bool hasTarget() const { return m_target.has_value(); }
    void setMode(ForwardMode mode) { m_mode = mode; }
    ForwardMode mode() const { return m_mode; }
    void setScreenLocked(bool locked) { m_locked = locked; }
    bool screenLocked() const { return m_locked; }

    // Every notification the app raises comes here.
    void alertRaised(const ForwardedAlert &alert);
    // "Quillmere test alert", now, whatever the mode and the lock.
    void sendTest();

    // "Forwarding failed: HTTP 403, 19:04" after a failed send; empty after a successful one.
    QString failureText() const { return m_failure; }

Q_SIGNALS:
    void failureTextChanged();
    // A message was accepted by the endpoint.
    void delivered();
    // A message was given up on.
    void dropped();

private:
    struct Message {
        OutgoingPost post;
        int attempt = 0;
        quint64 generation = 0;
    };
    void flush();
    void send(Message message);
    void setFailure(const QString &text);

    WebPoster &m_poster;
    const Clock &m_clock;
    Timing m_timing;
    std::optional<ForwardTarget> m_target;
    QString m_token;
    // Counts target changes, so a retry never goes to an address the user replaced.
    quint64 m_generation = 0;
    ForwardMode m_mode = ForwardMode::whileLocked;
    bool m_locked = false;
    QList<ForwardedAlert> m_pending;
    QTimer m_batch;
    QString m_failure;
};

} // namespace quillmere
