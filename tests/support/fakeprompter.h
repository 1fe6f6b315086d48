#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>

namespace quillmere {

// Header only: the support library does not link QtDBus, the test programs do.
//
// Stands in for the desktop's password dialog (gcr's system prompter, which gnome-keyring asks
// over the bus) and lets a test decide when the user answers. It can only cancel: typing the
// password goes through an encrypted exchange we have no need to speak.
class FakePrompter final : public QDBusVirtualObject {
public:
    ~FakePrompter() override {
        if (!m_name.isEmpty())
            QDBusConnection::disconnectFromBus(m_name);
    }

    bool start(const QString &address) {
        m_name = QStringLiteral("fake-prompter-") + QUuid::createUuid().toString();
        QDBusConnection bus = QDBusConnection::connectToBus(address, m_name);
        return bus.isConnected() &&
               bus.registerVirtualObject(QStringLiteral("/org/gnome/keyring/Prompter"), this) &&
               bus.registerService(QStringLiteral("org.gnome.keyring.SystemPrompter"));
    }

    // Password prompts put up and not yet answered.
    int waiting() const { return m_waiting; }
    int shown() const { return m_shown; }

    // The user presses Cancel on the prompt that is up.
    bool cancel() {
        if (m_waiting == 0)
            return false;
        --m_waiting;
        ready(QStringLiteral("no"));
        return true;
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        const QString member = message.member();
        if (member == QLatin1String("BeginPrompting") && !message.arguments().isEmpty()) {
            m_client = message.service();
            m_callback = message.arguments().constFirst().value<QDBusObjectPath>().path();
            connection.send(message.createReply());
            // Ready for the first question.
            ready(QString());
            return true;
        }
        if (member == QLatin1String("PerformPrompt")) {
            ++m_shown;
            ++m_waiting;
            connection.send(message.createReply());
            return true;
        }
        if (member == QLatin1String("StopPrompting")) {
            m_waiting = 0;
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

private:
    void ready(const QString &reply) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            m_client, m_callback, QStringLiteral("org.gnome.keyring.internal.Prompter.Callback"),
            QStringLiteral("PromptReady"));
        call << reply << QVariantMap() << QString();
        QDBusConnection(m_name).send(call);
    }

    QString m_name;
    QString m_client;
    QString m_callback;
    int m_waiting = 0;
    int m_shown = 0;
};

} // namespace quillmere
