#include "platform/keyring/keychainfallback.h"

#include "core/util/buildinfo.h"
#include "core/util/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMetaObject>

#include <cstring>

namespace quillmere {

namespace {

const QString moduleFileName = QStringLiteral("quillmere-keychain.so");

// Answers every job at once (on the context's thread, like a real store) with the same reason.
class MissingKeychainStore final : public CredentialStore {
public:
    explicit MissingKeychainStore(QString reason)
        : m_reason(std::move(reason)) {}

    void read(const QString &entry, QObject *context, ReadDone done) override {
        Q_UNUSED(entry)
        CredentialReadResult result;
        result.status = CredentialReadResult::Status::Unavailable;
        result.error = m_reason;
        QMetaObject::invokeMethod(
            context, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
    }
    void write(const QString &entry, const QString &value, QObject *context,
               WriteDone done) override {
        Q_UNUSED(entry)
        Q_UNUSED(value)
        fail(context, std::move(done));
    }
    void remove(const QString &entry, QObject *context, WriteDone done) override {
        Q_UNUSED(entry)
        fail(context, std::move(done));
    }

private:
    void fail(QObject *context, WriteDone done) const {
        CredentialWriteResult result;
        result.error = m_reason;
        QMetaObject::invokeMethod(
            context, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
    }

    QString m_reason;
};

using Version = const char *(*)();
using MakeStore = void *(*)(const QString *);

} // namespace

QStringList KeychainFallback::moduleDirectories() {
    QStringList directories;
    if (QCoreApplication::instance())
        directories.append(QCoreApplication::applicationDirPath());
    directories.append(QStringLiteral(QUILLMERE_MODULE_DIR));
    return directories;
}

std::unique_ptr<CredentialStore> KeychainFallback::load(const QString &service,
                                                        const QStringList &directories) {
    for (const QString &directory : directories) {
        // A relative folder would be the working folder's, which is nobody's to vouch for.
        if (!QDir::isAbsolutePath(directory))
            continue;
        const QString path = QDir(directory).absoluteFilePath(moduleFileName);
        if (!QFileInfo::exists(path))
            continue;
        // Stays loaded for the life of the process: the store's code lives there.
        QLibrary module(path);
        if (!module.load()) {
            qCWarning(lcKeyring, "Could not open %s: %s", qUtf8Printable(path),
                      qUtf8Printable(module.errorString()));
            continue;
        }
        const auto version =
            reinterpret_cast<Version>(module.resolve("quillmere_keychain_version"));
        const auto make = reinterpret_cast<MakeStore>(module.resolve("quillmere_keychain_store"));
        if (!version || !make || std::strcmp(version(), QUILLMERE_VERSION) != 0) {
            qCWarning(lcKeyring, "%s is not this version's keyring module", qUtf8Printable(path));
            module.unload();
            continue;
        }
        return std::unique_ptr<CredentialStore>(static_cast<CredentialStore *>(make(&service)));
    }
    qCWarning(lcKeyring, "No Secret Service, and QtKeychain's module is not installed");
    return std::make_unique<MissingKeychainStore>(
        QCoreApplication::translate("KeychainFallback",
                                    "No keyring: the desktop offers no Secret Service, and "
                                    "the KWallet module (%1) is not installed")
            .arg(moduleFileName));
}

} // namespace quillmere
