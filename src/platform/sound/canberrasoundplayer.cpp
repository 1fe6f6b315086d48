#include "platform/sound/canberrasoundplayer.h"

#include "core/util/buildinfo.h"

#include <QLibrary>
#include <QLoggingCategory>

#include <canberra.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <type_traits>

namespace quillmere {

namespace {
Q_LOGGING_CATEGORY(lcSound, "com.quillmere.Sound")
} // namespace

// libcanberra is opened on the first sound that plays: most runs never play one, and the library
// with its backend costs memory from start to exit. It is never closed (see the destructor).
struct CanberraSoundPlayer::Library {
    decltype(&::ca_context_create) contextCreate = nullptr;
    decltype(&::ca_context_set_driver) setDriver = nullptr;
    decltype(&::ca_context_change_props) changeProps = nullptr;
    decltype(&::ca_context_open) contextOpen = nullptr;
    decltype(&::ca_context_destroy) contextDestroy = nullptr;
    decltype(&::ca_context_cancel) cancel = nullptr;
    decltype(&::ca_context_play_full) playFull = nullptr;
    decltype(&::ca_proplist_create) proplistCreate = nullptr;
    decltype(&::ca_proplist_sets) proplistSets = nullptr;
    decltype(&::ca_proplist_destroy) proplistDestroy = nullptr;
    decltype(&::ca_strerror) strerror = nullptr;

    bool load() {
        QLibrary library(QStringLiteral("canberra"), 0);
        if (!library.load())
            return false;
        const auto resolve = [&library](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                library.resolve(name));
            return function != nullptr;
        };
        return resolve(contextCreate, "ca_context_create") &&
               resolve(setDriver, "ca_context_set_driver") &&
               resolve(changeProps, "ca_context_change_props") &&
               resolve(contextOpen, "ca_context_open") &&
               resolve(contextDestroy, "ca_context_destroy") &&
               resolve(cancel, "ca_context_cancel") && resolve(playFull, "ca_context_play_full") &&
               resolve(proplistCreate, "ca_proplist_create") &&
               resolve(proplistSets, "ca_proplist_sets") &&
               resolve(proplistDestroy, "ca_proplist_destroy") && resolve(strerror, "ca_strerror");
    }
};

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
    m_library->cancel(m_context, 0);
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

bool CanberraSoundPlayer::isLoaded() const {
    return m_library != nullptr;
}

int CanberraSoundPlayer::playOnce(const QString &eventId) {
    if (!m_library) {
        if (m_libraryMissing)
            return CA_ERROR_NOTAVAILABLE;
        auto library = std::make_unique<Library>();
        if (!library->load()) {
            m_libraryMissing = true;
            return CA_ERROR_NOTAVAILABLE;
        }
        m_library = std::move(library);
    }
    const Library &ca = *m_library;
    if (!m_context) {
        ca_context *context = nullptr;
        const int created = ca.contextCreate(&context);
        if (created != CA_SUCCESS)
            return created;
        if (!m_driver.isEmpty())
            ca.setDriver(context, m_driver.constData());
        ca.changeProps(context, CA_PROP_APPLICATION_NAME, "Quillmere", CA_PROP_APPLICATION_ID,
                       QUILLMERE_APP_ID, CA_PROP_APPLICATION_ICON_NAME, QUILLMERE_APP_ID, nullptr);
        // Opening early tells a missing driver apart from a missing sound.
        const int opened = ca.contextOpen(context);
        if (opened != CA_SUCCESS) {
            ca.contextDestroy(context);
            return opened;
        }
        m_context = context;
    }
    const QByteArray id = eventId.toUtf8();
    ca_proplist *properties = nullptr;
    if (const int made = ca.proplistCreate(&properties); made != CA_SUCCESS)
        return made;
    ca.proplistSets(properties, CA_PROP_EVENT_ID, id.constData());
    ca.proplistSets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, "volatile");
    auto *token = new std::shared_ptr<Playing>(m_playing);
    m_playing->started();
    const int code = ca.playFull(m_context, 0, properties, playbackEnded, token);
    ca.proplistDestroy(properties);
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
    const QString reason = m_library ? QString::fromUtf8(m_library->strerror(code))
                                     : QStringLiteral("libcanberra.so.0 could not be loaded");
    qCWarning(lcSound).noquote() << "Cannot play sounds:" << eventId << "failed with" << reason;
}

} // namespace quillmere
