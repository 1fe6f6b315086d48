#include "core/forward/alertforwarder.h"

#include "core/services/webposter.h"
#include "core/util/clock.h"

#include <QLoggingCategory>

namespace quillmere {

namespace {

Q_LOGGING_CATEGORY(lcForward, "com.quillmere.Forward")

} // namespace

QString toString(ForwardMode mode) {
    switch (mode) {
    case ForwardMode::always:
        return QStringLiteral("Always");
    case ForwardMode::whileLocked:
        break;
    }
    return QStringLiteral("While the screen is locked");
}

std::optional<ForwardMode> forwardModeFromString(const QString &text) {
    for (const ForwardMode mode : {ForwardMode::whileLocked, ForwardMode::always})
        if (toString(mode) == text)
            return mode;
    return std::nullopt;
}

bool shouldForward(ForwardMode mode, bool screenLocked) {
    return mode == ForwardMode::always || screenLocked;
}

AlertForwarder::AlertForwarder(WebPoster &poster, const Clock &clock, Timing timing,
                               QObject *parent)
    : QObject(parent)
    , m_poster(poster)
    , m_clock(clock)
    , m_timing(timing) {
    m_batch.setSingleShot(true);
    connect(&m_batch, &QTimer::timeout, this, &AlertForwarder::flush);
}

AlertForwarder::AlertForwarder(WebPoster &poster, const Clock &clock, QObject *parent)
    : AlertForwarder(poster, clock, Timing{}, parent) {}

void AlertForwarder::setTarget(const std::optional<ForwardTarget> &target, const QString &token) {
    m_target = target;
    m_token = token;
    ++m_generation;
    if (!m_target) {
        m_pending.clear();
        m_batch.stop();
    }
}

void AlertForwarder::alertRaised(const ForwardedAlert &alert) {
    if (!m_target || !shouldForward(m_mode, m_locked))
        return;
    m_pending.append(alert);
    // The window opens with the first alert; whatever follows within it joins that message.
    if (!m_batch.isActive())
        m_batch.start(m_timing.batch);
}

void AlertForwarder::sendTest() {
    if (!m_target)
        return;
    send({forwardPost(*m_target, {testAlert()}, m_token), 0, m_generation});
}

void AlertForwarder::flush() {
    if (!m_target || m_pending.isEmpty())
        return;
    send({forwardPost(*m_target, m_pending, m_token), 0, m_generation});
    m_pending.clear();
}

void AlertForwarder::send(Message message) {
    const OutgoingPost post = message.post;
    m_poster.post(post, this, [this, message = std::move(message)](const NetworkResult &result) {
        const bool accepted =
            result.ok && result.httpStatus && *result.httpStatus >= 200 && *result.httpStatus < 300;
        if (accepted) {
            setFailure(QString());
            Q_EMIT delivered();
            return;
        }
        const QString reason = result.ok && result.httpStatus
                                   ? QStringLiteral("HTTP %1").arg(*result.httpStatus)
                                   : result.errorDescription;
        const QString when = m_clock.now().toLocalTime().time().toString(QStringLiteral("HH:mm"));
        const QString text = QStringLiteral("Forwarding failed: %1, %2").arg(reason, when);
        if (message.attempt == 0) {
            // Logged once per message; the retry's outcome only shows in the settings.
            qCWarning(lcForward, "%s; trying once more later", qUtf8Printable(text));
            setFailure(text);
            Message again = message;
            again.attempt = 1;
            QTimer::singleShot(m_timing.retry, this, [this, again] {
                // Switched off or moved meanwhile: the old address is not used again.
                if (again.generation == m_generation)
                    send(again);
            });
            return;
        }
        setFailure(text);
        Q_EMIT dropped();
    });
}

void AlertForwarder::setFailure(const QString &text) {
    if (m_failure == text)
        return;
    m_failure = text;
    Q_EMIT failureTextChanged();
}

} // namespace quillmere
