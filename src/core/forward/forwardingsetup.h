#pragma once

#include <QObject>
#include <QString>

namespace quillmere {

class AlertForwarder;
class CredentialStore;
class SettingsStore;

// The forwarding address and token as the user keeps them: both in the keyring (never in a
// file), checked before they are stored, and handed to the forwarder. "Always" is a plain
// setting.
class ForwardingSetup final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForwardingSetup)
public:
    static QString addressEntry() { return QStringLiteral("forward-address"); }
    static QString tokenEntry() { return QStringLiteral("forward-token"); }

    ForwardingSetup(AlertForwarder &forwarder, CredentialStore &keyring, SettingsStore &settings,
                    QObject *parent = nullptr);

    // Reads the stored address and token; forwarding starts once both answers are in.
    void load();
    // Checks and stores the address and token; an empty address switches forwarding off and
    // removes both. The outcome is in status().
    void save(const QString &address, const QString &token);

    AlertForwarder &forwarder() const { return m_forwarder; }
    SettingsStore &settings() const { return m_settings; }
    bool isConfigured() const { return m_configured; }
    // What the last load or save came to, for the settings screen; never the address or token.
    QString status() const { return m_status; }

Q_SIGNALS:
    void statusChanged();
    void configuredChanged();

private:
    void apply(const QString &address, const QString &token);
    void setStatus(const QString &status);
    void applyMode();

    AlertForwarder &m_forwarder;
    CredentialStore &m_keyring;
    SettingsStore &m_settings;
    bool m_configured = false;
    QString m_status;
};

} // namespace quillmere
