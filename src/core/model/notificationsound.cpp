#include "core/model/notificationsound.h"

#include "core/util/enumtext.h"

namespace quillmere {

QString toString(NotificationSound sound) {
    switch (sound) {
    case NotificationSound::defaultSound:
        return QStringLiteral("default");
    case NotificationSound::Ping:
        return QStringLiteral("Ping");
    case NotificationSound::Glass:
        return QStringLiteral("Glass");
    case NotificationSound::Hero:
        return QStringLiteral("Hero");
    case NotificationSound::Pop:
        return QStringLiteral("Pop");
    case NotificationSound::Submarine:
        return QStringLiteral("Submarine");
    case NotificationSound::None:
        return QStringLiteral("None");
    }
    return {};
}

std::optional<NotificationSound> notificationSoundFromString(const QString &text) {
    return enumFromText(allNotificationSounds, text);
}

} // namespace quillmere
