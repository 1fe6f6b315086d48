#include "core/forward/forwardingsetup.h"

#include "core/forward/alertforwarder.h"
#include "core/services/credentialstore.h"
#include "core/settings/settingsstore.h"

#include <memory>

namespace quillmere {

namespace {

QString readFailure(const CredentialReadResult &result) {
    switch (result.status) {
    case CredentialReadResult::Status::Locked:
        return QStringLiteral("Your keyring is locked; unlock it to forward alerts");
    case CredentialReadResult::Status::Unavailable:
        return QStringLiteral("No keyring: the forwarding address cannot be kept");
    case CredentialReadResult::Status::Found:
    case CredentialReadResult::Status::NotFound:
        break;
    }
    return QString();
}

} // namespace

ForwardingSetup::ForwardingSetup(AlertForwarder &forwarder, CredentialStore &keyring,
                                 SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_forwarder(forwarder)
    , m_keyring(keyring)
    , m_settings(settings) {
    applyMode();
    connect(&m_settings, &SettingsStore::valueChanged, this, [this](const QString &key) {
        if (key == keys::forwardAlways)
            applyMode();
    });
}

void ForwardingSetup::applyMode() {
    m_forwarder.setMode(m_settings.flag(keys::forwardAlways) ? ForwardMode::always
                                                             : ForwardMode::whileLocked);
}

void ForwardingSetup::load() {
    m_keyring.read(addressEntry(), this, [this](const CredentialReadResult &address) {
        if (address.status != CredentialReadResult::Status::Found) {
            setStatus(readFailure(address));
            return;
        }
        const QString stored = address.value;
        m_keyring.read(tokenEntry(), this, [this, stored](const CredentialReadResult &token) {
            apply(stored,
                  token.status == CredentialReadResult::Status::Found ? token.value : QString());
        });
    });
}

void ForwardingSetup::save(const QString &address, const QString &token) {
    if (address.trimmed().isEmpty()) {
        apply(QString(), QString());
        m_keyring.remove(addressEntry(), this, [](const CredentialWriteResult &) {});
        m_keyring.remove(tokenEntry(), this, [this](const CredentialWriteResult &) {
            setStatus(QStringLiteral("Forwarding is off"));
        });
        return;
    }
    const ForwardAddressCheck check = checkForwardAddress(address);
    if (!check.target) {
        setStatus(check.error);
        return;
    }
    const QString trimmedToken = token.trimmed();
    m_keyring.write(addressEntry(), address.trimmed(), this,
                    [this, address, trimmedToken](const CredentialWriteResult &written) {
                        if (!written.ok) {
                            setStatus(QStringLiteral("The keyring did not take the address"));
                            return;
                        }
                        const auto done = [this, address,
                                           trimmedToken](const CredentialWriteResult &result) {
                            if (!result.ok) {
                                setStatus(QStringLiteral("The keyring did not take the token"));
                                return;
                            }
                            apply(address, trimmedToken);
                        };
                        if (trimmedToken.isEmpty())
                            m_keyring.remove(tokenEntry(), this, done);
                        else
                            m_keyring.write(tokenEntry(), trimmedToken, this, done);
                    });
}

void ForwardingSetup::apply(const QString &address, const QString &token) {
    const ForwardAddressCheck check = checkForwardAddress(address);
    m_forwarder.setTarget(check.target, token);
    const bool configured = check.target.has_value();
    if (configured != m_configured) {
        m_configured = configured;
        Q_EMIT configuredChanged();
    }
    if (!configured) {
        setStatus(address.isEmpty() ? QString() : check.error);
        return;
    }
    setStatus(check.target->kind == ForwardKind::discord
                  ? QStringLiteral("Forwarding to a Discord webhook")
                  : QStringLiteral("Forwarding to ntfy"));
}

void ForwardingSetup::setStatus(const QString &status) {
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

} // namespace quillmere
