#pragma once

#include "core/services/loginitem.h"
#include "core/services/notifier.h"
#include "core/services/soundplayer.h"
#include "core/services/urlopener.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quillmere {

// Records what the state object asks of the desktop, for assertions.
class RecordingNotifier final : public Notifier {
public:
    struct Sent {
        QString title;
        QString body;
        NotificationType type;
        // Set when the notification opens a page of its own.
        QUrl page = {};
    };
    struct Scheduled {
        QString title;
        QString body;
        NotificationType type;
        QDateTime at;
        QString identifier;
    };

    void requestPermission(std::function<void()> done) override {
        ++permissionRequests;
        done();
    }
    void send(const QString &title, const QString &body, NotificationType type) override {
        sent.append({title, body, type});
    }
    void sendOpening(const QString &title, const QString &body, NotificationType type,
                     const QUrl &page) override {
        sent.append({title, body, type, page});
    }
    void scheduleNotification(const QString &title, const QString &body, NotificationType type,
                              const QDateTime &at, const QString &identifier) override {
        ++schedules;
        pending.removeIf([&](const Scheduled &s) { return s.identifier == identifier; });
        pending.append({title, body, type, at, identifier});
    }
    void withdrawNotifications(const QStringList &identifiers) override {
        withdrawn.append(identifiers);
        pending.removeIf([&](const Scheduled &s) { return identifiers.contains(s.identifier); });
    }
    void cancelTravelNotifications(const QStringList &identifiers) override {
        ++cancellations;
        cancelledIdentifiers = identifiers;
        pending.removeIf([&](const Scheduled &s) { return identifiers.contains(s.identifier); });
    }

    QList<Sent> sent;
    QList<Scheduled> pending;
    // Every scheduleNotification call, replacements included.
    int schedules = 0;
    QList<QStringList> withdrawn;
    int cancellations = 0;
    QStringList cancelledIdentifiers;
    int permissionRequests = 0;
};

class RecordingSoundPlayer final : public SoundPlayer {
public:
    void play(NotificationSound sound) override { played.append(sound); }
    QList<NotificationSound> played;
};

class CapturingUrlOpener final : public UrlOpener {
public:
    void open(const QUrl &url) override { opened.append(url); }
    QList<QUrl> opened;
};

class StubLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    void updateStatus() override {}
    void toggle() override {
        enabled = !enabled;
        Q_EMIT isEnabledChanged(enabled);
    }
    bool enabled = false;
};

} // namespace quillmere
