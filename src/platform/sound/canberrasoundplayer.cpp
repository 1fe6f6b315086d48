#include "platform/sound/canberrasoundplayer.h"

#include <QLoggingCategory>

#include <canberra.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillmere {

namespace {
Q_LOGGING_CATEGORY(lcSound, "com.quillmere.Sound")
} // namespace

struct CanberraSoundPlayer::Playing {
    std::mutex mutex;
    std::condition_variable finished;
    int count = 0;

    void started() {
        const std::lock_guard lock(mutex);
        ++count;
    }
    void ended() {
        {
            const std::lock_guard lock(mutex);
            --count;
        }
        finished.notify_all();
    }
};

void CanberraSoundPlayer::playbackEnded(ca_context *, std::uint32_t, int, void *userdata) {
    auto *token = static_cast<std::shared_ptr<Playing> *>(userdata);
    (*token)->ended();
    delete token;
}

CanberraSoundPlayer::CanberraSoundPlayer(QByteArray driver)
    : m_driver(std::move(driver))
    , m_playing(std::make_shared<Playing>()) {}

CanberraSoundPlayer::~CanberraSoundPlayer() {
    if (!m_context)
        return;
    // Stop what still plays and wait (briefly) for each sound to report its end. The context is
    // then deliberately not destroyed: that unloads canberra's backend module while its playback
    // threads may still be running their last instructions, which crashes the process. The
    // player lives as long as the app, so this leaks nothing that outlives it.
    ca_context_cancel(m_context, 0);
    std::unique_lock lock(m_playing->mutex);
    m_playing->finished.wait_for(lock, std::chrono::seconds(2),
                                 [this] { return m_playing->count == 0; });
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
                                CA_PROP_APPLICATION_ID, QUILLMERE_APP_ID,
                                CA_PROP_APPLICATION_ICON_NAME, QUILLMERE_APP_ID, nullptr);
        // Opening early tells a missing driver apart from a missing sound.
        const int opened = ca_context_open(context);
        if (opened != CA_SUCCESS) {
            ca_context_destroy(context);
            return opened;
        }
        m_context = context;
    }
    const QByteArray id = eventId.toUtf8();
    ca_proplist *properties = nullptr;
    if (const int made = ca_proplist_create(&properties); made != CA_SUCCESS)
        return made;
    ca_proplist_sets(properties, CA_PROP_EVENT_ID, id.constData());
    ca_proplist_sets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, "volatile");
    auto *token = new std::shared_ptr<Playing>(m_playing);
    m_playing->started();
    const int code = ca_context_play_full(m_context, 0, properties, playbackEnded, token);
    ca_proplist_destroy(properties);
    if (code != CA_SUCCESS) {
        // No callback follows a refused start.
        m_playing->ended();
        delete token;
    }
    return code;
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
