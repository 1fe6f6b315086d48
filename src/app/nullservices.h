#pragma once

#include "core/services/loginitem.h"
#include "core/services/notifier.h"
#include "core/services/soundplayer.h"
#include "core/services/urlopener.h"

namespace quillmere {

// Stand-ins for the desktop services where a command-line run must not touch the desktop:
// `--check` posts no notification, schedules no alert and opens no page.
class SilentNotifier final : public Notifier {
public:
    void requestPermission(std::function<void()> done) override { done(); }
    void send(const QString &, const QString &, NotificationType) override {}
    void scheduleNotification(const QString &, const QString &, NotificationType, const QDateTime &,
                              const QString &) override {}
    void cancelTravelNotifications(const QStringList &) override {}
};

class SilentSoundPlayer final : public SoundPlayer {
public:
    void play(NotificationSound) override {}
};

class IgnoringUrlOpener final : public UrlOpener {
public:
    void open(const QUrl &) override {}
};

class FixedLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return false; }
    void updateStatus() override {}
    void toggle() override {}
};

} // namespace quillmere
