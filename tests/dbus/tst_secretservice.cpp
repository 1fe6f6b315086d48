// The Secret Service store against a real gnome-keyring of its own, so the keyring can be locked
// and unlocked without disturbing the other tests.
#include "app/userservices.h"
#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"
#include "platform/keyring/secretserviceclient.h"
#include "platform/keyring/secretservicecredentialstore.h"
#include "platform/keyring/secretsessioncipher.h"

#include "support/keyringsandbox.h"
#include "support/logcapture.h"
#include "support/secretprompter.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <optional>
#include <typeinfo>

using namespace quillmere;
using namespace std::chrono_literals;
using Status = CredentialReadResult::Status;
using Prompting = SecretServiceCredentialStore::Prompting;

Q_DECLARE_METATYPE(Prompting)

namespace {

const QString entry = QStringLiteral("apiKey");
const QString storedKey = QStringLiteral("TESTKEYSTORED01234");
const QString otherKey = QStringLiteral("TESTKEYOTHER012345");
const QString lockedNotice = QStringLiteral("Your keyring is locked; unlock it to connect");

QString uniqueService() {
    return QStringLiteral("quillmere-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One answer of the store, or none when it stays silent for the whole wait.
template <typename Result> struct Answer {
    QObject context;
    std::optional<Result> result;
    auto callback() {
        return [this](const Result &answer) { result = answer; };
    }
    bool wait() {
        return QTest::qWaitFor([this] { return result.has_value(); }, 15000);
    }
};

// Where the build puts the QtKeychain module, next to the program.
const QString keychainModuleDir = QStringLiteral(QUILLMERE_KEYCHAIN_MODULE_DIR);

QByteArray mappedFiles() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

std::optional<CredentialReadResult> readEntry(CredentialStore &store, const QString &name) {
    Answer<CredentialReadResult> answer;
    store.read(name, &answer.context, answer.callback());
    answer.wait();
    return answer.result;
}

std::optional<CredentialWriteResult> writeEntry(CredentialStore &store, const QString &value) {
    Answer<CredentialWriteResult> answer;
    store.write(entry, value, &answer.context, answer.callback());
    answer.wait();
    return answer.result;
}

std::optional<CredentialWriteResult> removeEntry(CredentialStore &store) {
    Answer<CredentialWriteResult> answer;
    store.remove(entry, &answer.context, answer.callback());
    answer.wait();
    return answer.result;
}

// Everything on a private bus, as raw pcap bytes from dbus-monitor.
class BusMonitor {
public:
    bool start(const QString &address) {
        m_process.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--address"), address, QStringLiteral("--pcap")});
        if (!m_process.waitForStarted(5000))
            return false;
        // The bus takes the monitor's name away once it monitors.
        return waitFor("NameLost");
    }
    // Everything sent before this call has reached the monitor once it returns true.
    bool sync(const QDBusConnection &bus) {
        const QString marker = QUuid::createUuid().toString(QUuid::Id128);
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/quillmere/test"),
                                                         QStringLiteral("com.quillmere.Test"),
                                                         QStringLiteral("Marker"));
        signal << marker;
        return bus.send(signal) && waitFor(marker.toLatin1());
    }
    QByteArray seen() const { return m_seen; }
    ~BusMonitor() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    bool waitFor(const QByteArray &text) {
        return QTest::qWaitFor(
                   [&] {
                       m_seen += m_process.readAllStandardOutput();
                       return m_seen.contains(text) || m_process.state() != QProcess::Running;
                   },
                   10000) &&
               m_seen.contains(text);
    }

    QProcess m_process;
    QByteArray m_seen;
};

// What the keyring holds for the entry, read over a "plain" session of the test's own.
QByteArray storedSecret(const QDBusConnection &bus, const QString &service) {
    const QString secrets = SecretServiceClient::serviceName;
    const QString root = QStringLiteral("/org/freedesktop/secrets");
    const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
    QDBusMessage open = QDBusMessage::createMethodCall(secrets, root, serviceInterface,
                                                       QStringLiteral("OpenSession"));
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage opened = bus.call(open, QDBus::Block, 5000);
    if (opened.arguments().size() < 2)
        return {};
    const auto session = opened.arguments().at(1).value<QDBusObjectPath>();
    QDBusMessage search = QDBusMessage::createMethodCall(secrets, root, serviceInterface,
                                                         QStringLiteral("SearchItems"));
    search << QVariant::fromValue(
        SecretServiceClient::Attributes{{QStringLiteral("server"), service}});
    const QDBusMessage found = bus.call(search, QDBus::Block, 5000);
    if (found.arguments().isEmpty())
        return {};
    const auto items = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(0));
    if (items.size() != 1)
        return {};
    QDBusMessage get = QDBusMessage::createMethodCall(secrets, items.constFirst().path(),
                                                      QStringLiteral("org.freedesktop.Secret.Item"),
                                                      QStringLiteral("GetSecret"));
    get << QVariant::fromValue(session);
    const QDBusMessage got = bus.call(get, QDBus::Block, 5000);
    if (got.arguments().isEmpty())
        return {};
    return qdbus_cast<SecretServiceClient::Secret>(got.arguments().at(0)).value;
}

// A keyring that knows only "plain", as some older services do, and keeps what it is given.
class PlainOnlyKeyring final : public QDBusVirtualObject {
public:
    static inline const QString itemPath =
        QStringLiteral("/org/freedesktop/secrets/collection/login/1");

    QStringList algorithms;
    QList<SecretServiceClient::Secret> received;
    // Plain sessions to refuse before one is granted, as a busy service might.
    int plainFailures = 0;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        QDBusMessage reply = message.createReply();
        if (member == QLatin1String("OpenSession")) {
            algorithms.append(args.value(0).toString());
            if (algorithms.constLast() != QLatin1String("plain")) {
                reply = message.createErrorReply(QDBusError::NotSupported,
                                                 QStringLiteral("Algorithm not supported"));
            } else if (plainFailures > 0) {
                --plainFailures;
                reply = message.createErrorReply(QDBusError::Failed, QStringLiteral("Busy"));
            } else {
                reply << QVariant::fromValue(QDBusVariant(QString()))
                      << QVariant::fromValue(
                             QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/session/%1")
                                                 .arg(algorithms.size())));
            }
        } else if (member == QLatin1String("CreateItem")) {
            received.append(qdbus_cast<SecretServiceClient::Secret>(args.value(1)));
            reply << QVariant::fromValue(QDBusObjectPath(itemPath))
                  << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
        } else if (member == QLatin1String("GetSecret") && !received.isEmpty()) {
            reply << QVariant::fromValue(received.constLast());
        } else {
            reply = message.createErrorReply(QDBusError::UnknownMethod, member);
        }
        connection.send(reply);
        return true;
    }
};

} // namespace

class TestSecretService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void writeReadOverwriteRemove();
    void secretsCrossTheBusEncrypted();
    void lockedKeyringIsNotMissingKey_data();
    void lockedKeyringIsNotMissingKey();
    void promptAnsweredLate();
    void promptCompletion_data();
    void promptCompletion();
    void unlockedElsewhereWhilePromptWaits();
    void writeWaitsForThePrompt_data();
    void writeWaitsForThePrompt();
    void removeFromLockedKeyring();
    void watchersOfDestroyedContextsAreNotCalled();
    void noLibsecretInTheProcess();
    void qtKeychainOnlyWithoutSecretService();
    void missingKeychainModuleFailsEveryJob_data();
    void missingKeychainModuleFailsEveryJob();
    void checkCommandSaysTheKeyringIsLocked();
    void keyNeverCrossesTheBusInClear();
    void plainOnlyWhereTheKeyringRefusesEncryption_data();
    void plainOnlyWhereTheKeyringRefusesEncryption();

private:
    std::unique_ptr<SecretServiceCredentialStore> makeStore(Prompting prompting) {
        return std::make_unique<SecretServiceCredentialStore>(m_service, m_keyring.connection(),
                                                              prompting);
    }

    KeyringSandbox m_keyring;
    QString m_service;
    std::optional<LogCapture> m_log;
};

void TestSecretService::initTestCase() {
    m_log.emplace(LogCapture::PassOn::yes);
    QString error;
    QVERIFY2(m_keyring.start(&error), qPrintable(error));
    QVERIFY(!m_keyring.isLocked());
}

void TestSecretService::cleanupTestCase() {
    m_log.reset();
}

void TestSecretService::init() {
    m_log->clear();
    m_service = uniqueService();
    if (m_keyring.isLocked())
        QVERIFY(m_keyring.unlockWithPassword());
}

void TestSecretService::cleanup() {
    for (const QString &message : m_log->texts()) {
        for (const QString &key : {storedKey, otherKey})
            QVERIFY2(!message.contains(key), "a log line holds the API key");
    }
}

void TestSecretService::writeReadOverwriteRemove() {
    auto store = makeStore(Prompting::allowed);
    QCOMPARE(readEntry(*store, entry)->status, Status::NotFound);

    auto written = writeEntry(*store, storedKey);
    QVERIFY(written);
    QVERIFY2(written->ok, qPrintable(written->error));
    auto read = readEntry(*store, entry);
    QVERIFY(read);
    QCOMPARE(read->status, Status::Found);
    QVERIFY(read->value == storedKey);

    // Replaced in place, not doubled.
    QVERIFY(writeEntry(*store, otherKey)->ok);
    read = readEntry(*store, entry);
    QVERIFY(read && read->status == Status::Found);
    QVERIFY(read->value == otherKey);

    // Another program's entry under the same service is another entry.
    QCOMPARE(readEntry(*store, QStringLiteral("neverWritten"))->status, Status::NotFound);
    QCOMPARE(readEntry(*makeStore(Prompting::allowed), entry)->status, Status::Found);

    QVERIFY(removeEntry(*store)->ok);
    read = readEntry(*store, entry);
    QVERIFY(read);
    QCOMPARE(read->status, Status::NotFound);
    QVERIFY(read->value.isEmpty());
    // Removing what is not there is not a failure.
    QVERIFY(removeEntry(*store)->ok);
}

// The key crosses the session bus only encrypted. What we seal, the keyring reads (a second
// client with a plain session gets it back as stored), and what it seals we read.
void TestSecretService::secretsCrossTheBusEncrypted() {
    SecretServiceClient sealed(m_keyring.connection());
    SecretServiceClient plain(m_keyring.connection());
    plain.setPlainOnly(true);
    const SecretServiceClient::Attributes attributes{{QStringLiteral("service"), m_service}};
    const auto settle = [](bool &done) { return QTest::qWaitFor([&done] { return done; }, 5000); };

    QDBusObjectPath collection;
    bool done = false;
    sealed.defaultCollection([&](const QString &error, const QDBusObjectPath &path) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        collection = path;
        done = true;
    });
    QVERIFY(settle(done));
    const auto store = [&](SecretServiceClient &client, const QString &value) {
        bool stored = false;
        client.createItem(collection, QStringLiteral("test"), attributes, value.toUtf8(),
                          QStringLiteral("text/plain"), true, [&](const QString &error) {
                              QVERIFY2(error.isEmpty(), qPrintable(error));
                              stored = true;
                          });
        return settle(stored);
    };
    const auto read = [&](SecretServiceClient &client) {
        QByteArray value;
        bool found = false;
        client.searchItems(attributes, [&](const QString &error,
                                           const SecretServiceClient::Paths &unlocked,
                                           const SecretServiceClient::Paths &) {
            QVERIFY2(error.isEmpty() && unlocked.size() == 1, qPrintable(error));
            client.getSecret(unlocked.first(), [&](const QString &failure,
                                                   const SecretServiceClient::Secret &secret) {
                QVERIFY2(failure.isEmpty(), qPrintable(failure));
                value = secret.value;
                found = true;
            });
        });
        settle(found);
        return value;
    };

    QVERIFY(store(sealed, storedKey));
    QCOMPARE(sealed.sessionAlgorithm(), QStringLiteral("dh-ietf1024-sha256-aes128-cbc-pkcs7"));
    QCOMPARE(read(plain), storedKey.toUtf8());
    QCOMPARE(plain.sessionAlgorithm(), QStringLiteral("plain"));
    QVERIFY(store(plain, otherKey));
    QCOMPARE(read(sealed), otherKey.toUtf8());
}

void TestSecretService::lockedKeyringIsNotMissingKey_data() {
    QTest::addColumn<bool>("stored");
    QTest::addColumn<Prompting>("prompting");
    QTest::newRow("stored, prompt allowed") << true << Prompting::allowed;
    QTest::newRow("stored, never prompt") << true << Prompting::never;
    QTest::newRow("nothing stored, prompt allowed") << false << Prompting::allowed;
    QTest::newRow("nothing stored, never prompt") << false << Prompting::never;
}

void TestSecretService::lockedKeyringIsNotMissingKey() {
    QFETCH(bool, stored);
    QFETCH(Prompting, prompting);
    auto store = makeStore(prompting);
    if (stored)
        QVERIFY(writeEntry(*store, storedKey)->ok);
    QVERIFY(m_keyring.lock());
    QVERIFY(m_keyring.isLocked());

    // No prompter can come up on this bus, so any prompt is dismissed at once.
    const auto read = readEntry(*store, entry);
    QVERIFY(read);
    QCOMPARE(read->status, Status::Locked);
    QVERIFY(read->value.isEmpty());
    QVERIFY(m_keyring.isLocked());

    QVERIFY(m_keyring.unlockWithPassword());
    QCOMPARE(readEntry(*store, entry)->status, stored ? Status::Found : Status::NotFound);
}

void TestSecretService::promptAnsweredLate() {
    auto store = makeStore(Prompting::allowed);
    QVERIFY(writeEntry(*store, storedKey)->ok);
    QVERIFY(m_keyring.lock());
    SecretPrompter prompter;
    QVERIFY(prompter.start(m_keyring.address()));

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("test.conf")));
    ApiKeyStore keys(*store, settings);
    QSignalSpy changed(&keys, &ApiKeyStore::apiKeyChanged);
    keys.load();
    // Ready at once with the reason, while the unlock prompt waits for the user.
    QVERIFY(prompter.waitForPrompt());
    QTRY_VERIFY(keys.isReady());
    QVERIFY(keys.apiKey().isEmpty());
    QCOMPARE(keys.keyringNotice(), lockedNotice);
    QVERIFY(keys.isKeyringLocked());

    // The user types the password long after the store gave its answer.
    prompter.typePassword(KeyringSandbox::password);
    QTRY_VERIFY(keys.apiKey() == storedKey);
    QVERIFY(!m_keyring.isLocked());
    QVERIFY(keys.keyringNotice().isEmpty());
    QVERIFY(!keys.isKeyringLocked());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(prompter.shown(), 1);
}

void TestSecretService::promptCompletion_data() {
    QTest::addColumn<bool>("typePassword");
    QTest::newRow("unlocked through the prompt") << true;
    QTest::newRow("prompt cancelled") << false;
}

void TestSecretService::promptCompletion() {
    QFETCH(bool, typePassword);
    QVERIFY(m_keyring.lock());
    SecretPrompter prompter;
    QVERIFY(prompter.start(m_keyring.address()));
    SecretServiceClient client(m_keyring.connection());
    const QDBusObjectPath collection = m_keyring.defaultCollection();

    bool shown = false;
    std::optional<SecretServiceClient::UnlockResult> result;
    client.unlock(
        {collection}, [&] { shown = !result; },
        [&](const SecretServiceClient::UnlockResult &r) { result = r; });
    QVERIFY(prompter.waitForPrompt());
    QVERIFY(shown);
    QCoreApplication::processEvents();
    QVERIFY(!result);

    if (typePassword)
        prompter.typePassword(KeyringSandbox::password);
    else
        prompter.cancel();
    QTRY_VERIFY(result.has_value());
    QVERIFY2(result->error.isEmpty(), qPrintable(result->error));
    QCOMPARE(result->dismissed, !typePassword);
    QCOMPARE(result->unlocked,
             typePassword ? SecretServiceClient::Paths{collection} : SecretServiceClient::Paths{});
    QCOMPARE(m_keyring.isLocked(), !typePassword);
}

void TestSecretService::unlockedElsewhereWhilePromptWaits() {
    auto store = makeStore(Prompting::allowed);
    QVERIFY(writeEntry(*store, storedKey)->ok);
    QVERIFY(m_keyring.lock());
    SecretPrompter prompter;
    QVERIFY(prompter.start(m_keyring.address()));

    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("test.conf")));
    ApiKeyStore keys(*store, settings);
    QSignalSpy changed(&keys, &ApiKeyStore::apiKeyChanged);
    keys.load();
    QVERIFY(prompter.waitForPrompt());
    QTRY_COMPARE(keys.keyringNotice(), lockedNotice);

    // Unlocked by the login screen or another program, not through our prompt.
    QVERIFY(m_keyring.unlockWithPassword());
    QTRY_VERIFY(keys.apiKey() == storedKey);
    QVERIFY(keys.keyringNotice().isEmpty());

    // The forgotten prompt is answered much later: nothing changes and nothing breaks.
    prompter.cancel();
    QTest::qWait(0);
    QCOMPARE(readEntry(*store, entry)->status, Status::Found);
    QVERIFY(keys.apiKey() == storedKey);
    QCOMPARE(changed.size(), 1);
}

void TestSecretService::writeWaitsForThePrompt_data() {
    QTest::addColumn<bool>("typePassword");
    QTest::newRow("unlocked") << true;
    QTest::newRow("cancelled") << false;
}

void TestSecretService::writeWaitsForThePrompt() {
    QFETCH(bool, typePassword);
    auto store = makeStore(Prompting::allowed);
    QVERIFY(m_keyring.lock());
    SecretPrompter prompter;
    QVERIFY(prompter.start(m_keyring.address()));

    Answer<CredentialWriteResult> answer;
    store->write(entry, storedKey, &answer.context, answer.callback());
    // Saving is the user's own act: the store waits for their answer however long it takes.
    QVERIFY(prompter.waitForPrompt());
    QCoreApplication::processEvents();
    QVERIFY(!answer.result);

    if (typePassword)
        prompter.typePassword(KeyringSandbox::password);
    else
        prompter.cancel();
    QVERIFY(answer.wait());
    QCOMPARE(answer.result->ok, typePassword);
    QCOMPARE(answer.result->error,
             typePassword ? QString() : QStringLiteral("the keyring is locked"));
    QCOMPARE(m_keyring.isLocked(), !typePassword);

    if (!typePassword)
        QVERIFY(m_keyring.unlockWithPassword());
    const auto read = readEntry(*store, entry);
    QCOMPARE(read->status, typePassword ? Status::Found : Status::NotFound);
    QCOMPARE(prompter.shown(), 1);
}

void TestSecretService::removeFromLockedKeyring() {
    auto store = makeStore(Prompting::never);
    QVERIFY(writeEntry(*store, storedKey)->ok);
    QVERIFY(m_keyring.lock());

    const auto removed = removeEntry(*store);
    QVERIFY(removed);
    QVERIFY(!removed->ok);
    QCOMPARE(removed->error, QStringLiteral("the keyring is locked"));

    QVERIFY(m_keyring.unlockWithPassword());
    QCOMPARE(readEntry(*store, entry)->status, Status::Found);
    QVERIFY(removeEntry(*store)->ok);
    QCOMPARE(readEntry(*store, entry)->status, Status::NotFound);
}

void TestSecretService::watchersOfDestroyedContextsAreNotCalled() {
    auto store = makeStore(Prompting::never);
    int live = 0;
    int gone = 0;
    QObject liveContext;
    auto goneContext = std::make_unique<QObject>();
    store->watchUnlocked(&liveContext, [&live] { ++live; });
    store->watchUnlocked(goneContext.get(), [&gone] { ++gone; });
    goneContext.reset();

    QVERIFY(m_keyring.lock());
    QCoreApplication::processEvents();
    QCOMPARE(live, 0);
    QVERIFY(m_keyring.unlockWithPassword());
    QTRY_COMPARE(live, 1);
    QCOMPARE(gone, 0);
}

void TestSecretService::noLibsecretInTheProcess() {
    // The store the app picks when a Secret Service is on the bus, used for everything it does.
    auto store = UserServices::makeCredentialStore(m_service, m_keyring.connection(),
                                                   Prompting::allowed, {keychainModuleDir});
    QVERIFY(writeEntry(*store, storedKey)->ok);
    QCOMPARE(readEntry(*store, entry)->status, Status::Found);
    QVERIFY(removeEntry(*store)->ok);

    const QByteArray mapped = mappedFiles();
    QVERIFY(mapped.contains("libQt6DBus"));
    // libsecret and the GIO and gobject it brings (gcrypt comes with the system's D-Bus library),
    // and QtKeychain itself.
    for (const char *library :
         {"libsecret-1", "libgio-2.0", "libgobject-2.0", "libqt6keychain", "quillmere-keychain"})
        QVERIFY2(!mapped.contains(library), library);
}

void TestSecretService::qtKeychainOnlyWithoutSecretService() {
    DBusSandbox emptyBus;
    QString error;
    QVERIFY2(emptyBus.start(&error), qPrintable(error));
    const auto direct = UserServices::makeCredentialStore(m_service, m_keyring.connection(),
                                                          Prompting::allowed, {keychainModuleDir});
    QVERIFY(dynamic_cast<SecretServiceCredentialStore *>(direct.get()));
    QVERIFY(!mappedFiles().contains("quillmere-keychain"));

    // Only the choice is looked at: a QtKeychain job would load libsecret into this process.
    const auto fallback = UserServices::makeCredentialStore(
        m_service, emptyBus.connection(), Prompting::allowed, {keychainModuleDir});
    QVERIFY(fallback);
    QVERIFY(!dynamic_cast<SecretServiceCredentialStore *>(fallback.get()));
    QVERIFY(QByteArray(typeid(*fallback).name()).contains("QtKeychainCredentialStore"));
    QVERIFY(mappedFiles().contains("quillmere-keychain.so"));
}

void TestSecretService::missingKeychainModuleFailsEveryJob_data() {
    QTest::addColumn<bool>("fromWorkingFolder");
    QTest::newRow("no module in the folder") << false;
    // The module is there, but only by a relative path, which is the working folder's.
    QTest::newRow("module in the working folder only") << true;
}

void TestSecretService::missingKeychainModuleFailsEveryJob() {
    QFETCH(bool, fromWorkingFolder);
    DBusSandbox emptyBus;
    QString error;
    QVERIFY2(emptyBus.start(&error), qPrintable(error));
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const QString before = QDir::currentPath();
    const auto restore = qScopeGuard([&before] { QDir::setCurrent(before); });
    if (fromWorkingFolder)
        QVERIFY(QDir::setCurrent(keychainModuleDir));
    QTest::ignoreMessage(QtWarningMsg,
                         "No Secret Service, and QtKeychain's module is not installed");
    const auto store =
        UserServices::makeCredentialStore(m_service, emptyBus.connection(), Prompting::allowed,
                                          {fromWorkingFolder ? QStringLiteral(".") : empty.path()});
    QVERIFY(store);

    const auto read = readEntry(*store, entry);
    QVERIFY(read);
    QCOMPARE(read->status, Status::Unavailable);
    QVERIFY2(read->error.contains(QLatin1String("quillmere-keychain.so")), qPrintable(read->error));
    const auto written = writeEntry(*store, storedKey);
    QVERIFY(written);
    QVERIFY(!written->ok);
    QCOMPARE(written->error, read->error);
    // The reason names what is missing, never the key.
    QVERIFY(!written->error.contains(storedKey));
    const auto removed = removeEntry(*store);
    QVERIFY(removed);
    QVERIFY(!removed->ok);
}

void TestSecretService::checkCommandSaysTheKeyringIsLocked() {
    QTemporaryDir config;
    SecretServiceCredentialStore appStore(QStringLiteral("quillmere"), m_keyring.connection());
    QVERIFY(writeEntry(appStore, storedKey)->ok);
    QVERIFY(m_keyring.lock());

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_keyring.address());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // Nothing may be asked of the network without a key.
    environment.insert(QStringLiteral("QUILLMERE_API_BASE"), QStringLiteral("http://127.0.0.1:9/"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLMERE_BINARY),
                  {QStringLiteral("--check"), QStringLiteral("--json")});
    QVERIFY(process.waitForFinished(30000));
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    QCOMPARE(process.exitCode(), 1);
    // The last line says what to do.
    QCOMPARE(err.trimmed().split('\n').constLast(), lockedNotice.toUtf8());
    const QJsonObject summary = QJsonDocument::fromJson(out).object();
    QCOMPARE(summary.value(QStringLiteral("keyNotice")).toString(), lockedNotice);
    QVERIFY(!out.contains(storedKey.toUtf8()) && !err.contains(storedKey.toUtf8()));
    // The command never prompts, and leaves the keyring as it found it.
    QVERIFY(m_keyring.isLocked());

    QVERIFY(m_keyring.unlockWithPassword());
    QVERIFY(removeEntry(appStore)->ok);
}

// Watched from outside, as any process of the user could: the bus carries no byte of a key, and
// the keyring still holds exactly what was written.
void TestSecretService::keyNeverCrossesTheBusInClear() {
    BusMonitor monitor;
    QVERIFY(monitor.start(m_keyring.address()));
    {
        auto store = makeStore(Prompting::allowed);
        QVERIFY(writeEntry(*store, storedKey)->ok);
        QVERIFY(writeEntry(*store, otherKey)->ok);
        // A new store reads through a session of its own.
        const auto read = readEntry(*makeStore(Prompting::allowed), entry);
        QVERIFY(read && read->status == Status::Found);
        QVERIFY(read->value == otherKey);
    }
    QVERIFY(monitor.sync(m_keyring.connection()));
    const QByteArray seen = monitor.seen();
    // The monitor saw the store's calls...
    QVERIFY(seen.contains(m_service.toUtf8()));
    // ...and never a key, in any encoding D-Bus could carry it.
    for (const QString &key : {storedKey, otherKey}) {
        QVERIFY2(!seen.contains(key.toUtf8()), "a key crossed the bus in clear");
        QVERIFY2(
            !seen.contains(QByteArray(reinterpret_cast<const char *>(key.utf16()), key.size() * 2)),
            "a key crossed the bus in clear");
    }
    QVERIFY(seen.contains(SecretSessionCipher::algorithm));
    QCOMPARE(storedSecret(m_keyring.connection(), m_service), otherKey.toUtf8());
    QVERIFY(m_log->lines(QStringLiteral("in clear")).isEmpty());
    QVERIFY(removeEntry(*makeStore(Prompting::allowed))->ok);
}

// A service that refuses the encrypted session is asked for it once: later secrets, and later
// sessions after a failed one, go straight to "plain", with one line in the log.
void TestSecretService::plainOnlyWhereTheKeyringRefusesEncryption_data() {
    QTest::addColumn<int>("plainFailures");
    QTest::addColumn<QStringList>("algorithms");
    const QString dh = QString::fromLatin1(SecretSessionCipher::algorithm);
    const QString plain = QStringLiteral("plain");
    QTest::newRow("plain granted") << 0 << QStringList{dh, plain};
    QTest::newRow("plain refused once") << 1 << QStringList{dh, plain, plain};
}

void TestSecretService::plainOnlyWhereTheKeyringRefusesEncryption() {
    QFETCH(int, plainFailures);
    QFETCH(QStringList, algorithms);
    DBusSandbox bus;
    QString error;
    QVERIFY2(bus.start(&error), qPrintable(error));
    const QString sideName = QStringLiteral("plainOnlyKeyring");
    QDBusConnection serviceSide = QDBusConnection::connectToBus(bus.address(), sideName);
    const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(sideName); });
    PlainOnlyKeyring keyring;
    keyring.plainFailures = plainFailures;
    QVERIFY(serviceSide.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"), &keyring,
                                              QDBusConnection::SubPath));
    QVERIFY(serviceSide.registerService(SecretServiceClient::serviceName));

    SecretServiceClient client(bus.connection());
    const QDBusObjectPath collection(QStringLiteral("/org/freedesktop/secrets/collection/login"));
    const auto write = [&](const QString &value) {
        auto outcome = std::make_shared<std::optional<QString>>();
        client.createItem(collection, QStringLiteral("Quillmere"), {}, value.toUtf8(),
                          QStringLiteral("text/plain"), true,
                          [outcome](const QString &failure) { *outcome = failure; });
        return outcome;
    };
    // Two writes at once wait for the one session being opened.
    const auto first = write(storedKey);
    const auto second = write(storedKey);
    QTRY_VERIFY(first->has_value() && second->has_value());
    QCOMPARE(first->value().isEmpty(), plainFailures == 0);
    QCOMPARE(second->value().isEmpty(), plainFailures == 0);
    const auto third = write(otherKey);
    QTRY_VERIFY(third->has_value());
    QCOMPARE(third->value(), QString());
    std::optional<SecretServiceClient::Secret> read;
    client.getSecret(QDBusObjectPath(PlainOnlyKeyring::itemPath),
                     [&](const QString &failure, const SecretServiceClient::Secret &secret) {
                         QVERIFY2(failure.isEmpty(), qPrintable(failure));
                         read = secret;
                     });
    QTRY_VERIFY(read.has_value());
    QCOMPARE(read->value, otherKey.toUtf8());

    QCOMPARE(keyring.algorithms, algorithms);
    QCOMPARE(client.sessionAlgorithm(), QStringLiteral("plain"));
    QCOMPARE(keyring.received.size(), plainFailures == 0 ? 3 : 1);
    QVERIFY(keyring.received.constLast().parameters.isEmpty());
    QCOMPARE(keyring.received.constLast().value, otherKey.toUtf8());
    QCOMPARE(m_log->lines(QStringLiteral("in clear")).size(), 1);
}

QTEST_GUILESS_MAIN(TestSecretService)
#include "tst_secretservice.moc"
