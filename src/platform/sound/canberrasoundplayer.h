#pragma once

#include "core/services/soundplayer.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct ca_context;

namespace quillmere {

// Named sounds from the desktop's XDG sound theme through libcanberra, which plays them on its own
// thread so play() returns at once.
class CanberraSoundPlayer final : public SoundPlayer {
public:
    enum class Outcome {
        played,
        // The theme has no such sound, so the bell rang instead.
        playedBell,
        failed,
    };

    // `driver` picks a canberra backend ("alsa", "pulse", ...); empty lets canberra choose.
    explicit CanberraSoundPlayer(QByteArray driver = {});
    ~CanberraSoundPlayer() override;
    CanberraSoundPlayer(const CanberraSoundPlayer &) = delete;
    CanberraSoundPlayer &operator=(const CanberraSoundPlayer &) = delete;

    void play(NotificationSound sound) override;
    // As play, telling what happened; none for None.
    std::optional<Outcome> playSound(NotificationSound sound);
    // Any theme event id; one the theme lacks sounds the bell.
    Outcome playEventId(const QString &eventId);

    // The theme event a sound stands for; none for None.
    static std::optional<QString> eventIdForSound(NotificationSound sound);
    static QString bellEventId() { return QStringLiteral("bell"); }
    // libcanberra is opened by the first sound that plays.
    bool isLoaded() const;

private:
    int playOnce(const QString &eventId);
    void reportFailure(const QString &eventId, int code);

    struct Library;
    // Sounds still playing on canberra's threads; the context must outlive them.
    struct Playing;
    // Runs on a canberra thread once a sound has finished, failed or been cancelled.
    static void playbackEnded(ca_context *context, std::uint32_t id, int code, void *userdata);

    QByteArray m_driver;
    std::unique_ptr<Library> m_library;
    bool m_libraryMissing = false;
    ca_context *m_context = nullptr;
    std::shared_ptr<Playing> m_playing;
    bool m_reportedFailure = false;
};

} // namespace quillmere
