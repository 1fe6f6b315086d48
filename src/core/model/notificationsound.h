#pragma once

#include <QString>

#include <array>
#include <optional>

namespace quillmere {

// The extra sound a bar rule may ask for, on top of the notification's own sound.
enum class NotificationSound { defaultSound, Ping, Glass, Hero, Pop, Submarine, None };

inline constexpr std::array allNotificationSounds{
    NotificationSound::defaultSound, NotificationSound::Ping, NotificationSound::Glass,
    NotificationSound::Hero,         NotificationSound::Pop,  NotificationSound::Submarine,
    NotificationSound::None,
};

// "default", "Ping", ..., "None".
QString toString(NotificationSound sound);
// Exact, case-sensitive match; any other text gives no sound.
std::optional<NotificationSound> notificationSoundFromString(const QString &text);

} // namespace quillmere
