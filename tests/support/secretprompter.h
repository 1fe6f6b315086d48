#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTest>

namespace quillmere {

// Header only, like the other bus helpers.
//
// The desktop's password dialog for gnome-keyring, played by secretprompter.py beside this file:
// the test sees when a prompt is up and decides when, and how, the user answers it.
class SecretPrompter {
public:
    SecretPrompter() = default;
    ~SecretPrompter() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    SecretPrompter(const SecretPrompter &) = delete;
    SecretPrompter &operator=(const SecretPrompter &) = delete;

    bool start(const QString &busAddress) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Debian's interpreter, which has the D-Bus and cryptography modules.
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(QUILLMERE_TEST_DATA "/../support/secretprompter.py")});
        return waitForLine("ready");
    }

    // Until a prompt of this kind ("password") is up.
    bool waitForPrompt(const QByteArray &kind = "password") {
        return waitForLine("prompt " + kind);
    }
    int shown() const { return m_shown; }
    void typePassword(const QString &password) {
        m_process.write("password " + password.toUtf8() + '\n');
    }
    void cancel() { m_process.write("cancel\n"); }

private:
    bool waitForLine(const QByteArray &wanted) {
        return QTest::qWaitFor(
                   [&] {
                       while (m_process.canReadLine()) {
                           const QByteArray line = m_process.readLine().trimmed();
                           if (line.startsWith("prompt "))
                               ++m_shown;
                           if (line == wanted)
                               return true;
                       }
                       return m_process.state() == QProcess::NotRunning;
                   },
                   15000) &&
               m_process.state() == QProcess::Running;
    }

    QProcess m_process;
    int m_shown = 0;
};

} // namespace quillmere
