#include "platform/sound/canberrasoundplayer.h"

#include <QLoggingCategory>

#include <canberra.h>

namespace quillmere {

namespace {
Q_LOGGING_CATEGORY(lcSound, "com.quillmere.Sound")
} // namespace

CanberraSoundPlayer::CanberraSoundPlayer(QByteArray driver)
    : m_driver(std::move(driver)) {}

CanberraSoundPlayer::~CanberraSoundPlayer() {
    if (m_context)
        ca_context_destroy(m_context);
}

std::optional<QString> CanberraSoundPlayer::eventIdForSound(NotificationSound sound) {
    switch (sound) {
    case NotificationSound::defaultSound:
        return bellEventId();
    case NotificationSound::Ping:
        return QStringLiteral("message");
    case NotificationSound::Glass:
        return QStringLiteral("complete");
    case NotificationSound::Hero:
        return QStringLiteral("service-login");
    case NotificationSound::Pop:
        return QStringLiteral("audio-volume-change");
    case NotificationSound::Submarine:
        return QStringLiteral("dialog-warning");
    case NotificationSound::None:
        return std::nullopt;
    }
    return std::nullopt;
}

void CanberraSoundPlayer::play(NotificationSound sound) {
    playSound(sound);
}

std::optional<CanberraSoundPlayer::Outcome>
CanberraSoundPlayer::playSound(NotificationSound sound) {
    const std::optional<QString> eventId = eventIdForSound(sound);
    if (!eventId)
        return std::nullopt;
    return playEventId(*eventId);
}

CanberraSoundPlayer::Outcome CanberraSoundPlayer::playEventId(const QString &eventId) {
    int code = playOnce(eventId);
    if (code == CA_SUCCESS)
        return Outcome::played;
    if (code == CA_ERROR_NOTFOUND && eventId != bellEventId()) {
        code = playOnce(bellEventId());
        if (code == CA_SUCCESS)
            return Outcome::playedBell;
    }
    reportFailure(eventId, code);
    return Outcome::failed;
}

int CanberraSoundPlayer::playOnce(const QString &eventId) {
    if (!m_context) {
        ca_context *context = nullptr;
        const int created = ca_context_create(&context);
        if (created != CA_SUCCESS)
            return created;
        if (!m_driver.isEmpty())
            ca_context_set_driver(context, m_driver.constData());
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Quillmere",
                                CA_PROP_APPLICATION_ID, "com.quillmere.Quillmere",
                                CA_PROP_APPLICATION_ICON_NAME, "quillmere", nullptr);
        // Opening early tells a missing driver apart from a missing sound.
        const int opened = ca_context_open(context);
        if (opened != CA_SUCCESS) {
            ca_context_destroy(context);
            return opened;
        }
        m_context = context;
    }
    const QByteArray id = eventId.toUtf8();
    return ca_context_play(m_context, 0, CA_PROP_EVENT_ID, id.constData(),
                           CA_PROP_CANBERRA_CACHE_CONTROL, "volatile", nullptr);
}

void CanberraSoundPlayer::reportFailure(const QString &eventId, int code) {
    // Said once: a machine without sound would otherwise repeat it on every notification.
    if (m_reportedFailure)
        return;
    m_reportedFailure = true;
    qCWarning(lcSound).noquote() << "Cannot play sounds:" << eventId << "failed with"
                                 << ca_strerror(code);
}

} // namespace quillmere
