#include "platform/keyring/qtkeychaincredentialstore.h"
#include "platform/keyring/secretservicecredentialstore.h"

#include "support/dbussandbox.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <memory>
#include <optional>

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

const QString entry = QStringLiteral("apiKey");
const QString firstKey = QStringLiteral("TESTKEY0123456789");
const QString secondKey = QStringLiteral("TESTKEY9876543210");
const char probeVariable[] = "QUILLMERE_KEYRING_PROBE";

QString uniqueService() {
    return QStringLiteral("quillmere-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Waits for one answer of the keyring; absent when none came.
template <typename Result, typename Start> std::optional<Result> await(Start start) {
    std::optional<Result> result;
    QObject context;
    QEventLoop loop;
    start(&context, [&](const Result &answer) {
        result = answer;
        loop.quit();
    });
    QTimer::singleShot(15s, &loop, &QEventLoop::quit);
    if (!result)
        loop.exec();
    return result;
}

std::optional<CredentialReadResult> readEntry(CredentialStore &store, const QString &name) {
    return await<CredentialReadResult>([&](QObject *context, CredentialStore::ReadDone done) {
        store.read(name, context, std::move(done));
    });
}

std::optional<CredentialWriteResult> writeEntry(CredentialStore &store, const QString &name,
                                                const QString &value) {
    return await<CredentialWriteResult>([&](QObject *context, CredentialStore::WriteDone done) {
        store.write(name, value, context, std::move(done));
    });
}

std::optional<CredentialWriteResult> removeEntry(CredentialStore &store, const QString &name) {
    return await<CredentialWriteResult>([&](QObject *context, CredentialStore::WriteDone done) {
        store.remove(name, context, std::move(done));
    });
}

const char *statusName(CredentialReadResult::Status status) {
    switch (status) {
    case CredentialReadResult::Status::Found:
        return "found";
    case CredentialReadResult::Status::NotFound:
        return "not-found";
    case CredentialReadResult::Status::Locked:
        return "locked";
    case CredentialReadResult::Status::Unavailable:
        return "unavailable";
    }
    return "?";
}

// Child mode: talks to whatever bus the environment names and prints what the keyring said.
int runProbe(const QString &service) {
    QtKeychainCredentialStore store(service);
    const auto read = readEntry(store, entry);
    std::printf("read: %s\n", read ? statusName(read->status) : "no-answer");
    std::printf("read error given: %s\n", read && !read->error.isEmpty() ? "yes" : "no");
    const auto written = writeEntry(store, entry, firstKey);
    std::printf("write: %s\n", !written ? "no-answer" : written->ok ? "ok" : "failed");
    std::printf("write error given: %s\n", written && !written->error.isEmpty() ? "yes" : "no");
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestKeyring : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void writeReadOverwriteRemove();
    void missingEntryIsNotFound();
    void servicesAreSeparate();
    void destroyedContextGetsNoAnswer();
    void noSecretServiceIsUnavailable();
    void keysSavedByEitherStoreAreFoundByTheOther();

private:
    QString m_service = uniqueService();
    QString m_otherService = uniqueService();
};

void TestKeyring::initTestCase() {
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    QVERIFY2(bus, "no session bus; run the tests through scripts/test");
    const QString secrets = QStringLiteral("org.freedesktop.secrets");
    const bool present = bus->isServiceRegistered(secrets).value() ||
                         bus->activatableServiceNames().value().contains(secrets);
    QVERIFY2(present, "no Secret Service on the session bus; run the tests through scripts/test");
}

void TestKeyring::cleanup() {
    for (const QString &service : {m_service, m_otherService}) {
        QtKeychainCredentialStore store(service);
        removeEntry(store, entry);
    }
}

void TestKeyring::writeReadOverwriteRemove() {
    QtKeychainCredentialStore store(m_service);

    auto written = writeEntry(store, entry, firstKey);
    QVERIFY(written);
    QVERIFY2(written->ok, qPrintable(written->error));
    auto read = readEntry(store, entry);
    QVERIFY(read);
    QCOMPARE(read->status, CredentialReadResult::Status::Found);
    QVERIFY(read->value == firstKey);

    written = writeEntry(store, entry, secondKey);
    QVERIFY(written && written->ok);
    read = readEntry(store, entry);
    QVERIFY(read);
    QCOMPARE(read->status, CredentialReadResult::Status::Found);
    QVERIFY(read->value == secondKey);

    written = removeEntry(store, entry);
    QVERIFY(written);
    QVERIFY2(written->ok, qPrintable(written->error));
    read = readEntry(store, entry);
    QVERIFY(read);
    QCOMPARE(read->status, CredentialReadResult::Status::NotFound);
    QVERIFY(read->value.isEmpty());

    // Removing what is not there is not a failure.
    written = removeEntry(store, entry);
    QVERIFY(written && written->ok);
}

void TestKeyring::missingEntryIsNotFound() {
    QtKeychainCredentialStore store(m_service);
    const auto read = readEntry(store, QStringLiteral("neverWritten"));
    QVERIFY(read);
    QCOMPARE(read->status, CredentialReadResult::Status::NotFound);
    QVERIFY(read->error.isEmpty());
}

void TestKeyring::servicesAreSeparate() {
    QtKeychainCredentialStore store(m_service);
    QtKeychainCredentialStore other(m_otherService);
    const auto written = writeEntry(store, entry, firstKey);
    QVERIFY(written && written->ok);

    const auto read = readEntry(other, entry);
    QVERIFY(read);
    QCOMPARE(read->status, CredentialReadResult::Status::NotFound);
}

void TestKeyring::destroyedContextGetsNoAnswer() {
    QtKeychainCredentialStore store(m_service);
    int calls = 0;
    auto context = std::make_unique<QObject>();
    store.read(entry, context.get(), [&calls](const CredentialReadResult &) { ++calls; });
    context.reset();

    // A later job on a live context is answered after the abandoned one.
    const auto read = readEntry(store, entry);
    QVERIFY(read);
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
}

void TestKeyring::noSecretServiceIsUnavailable() {
    // QtKeychain's bus connection is fixed once made, so the empty bus is tried by a child.
    DBusSandbox emptyBus;
    QString error;
    QVERIFY2(emptyBus.start(&error), qPrintable(error));

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), emptyBus.address());
    environment.insert(QString::fromLatin1(probeVariable), m_service);
    // Keep QtKeychain on its Secret Service backend whatever desktop runs the tests.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION"})
        environment.remove(QString::fromLatin1(name));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY2(child.waitForFinished(60000), "the probe did not finish");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    const QByteArray output = child.readAllStandardOutput();
    QCOMPARE(output, QByteArray("read: unavailable\n"
                                "read error given: yes\n"
                                "write: failed\n"
                                "write error given: yes\n"));
    // No plain-text fallback: nothing in the child's home holds the secret.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains(firstKey.toUtf8()), qPrintable(file.fileName()));
    }
}

void TestKeyring::keysSavedByEitherStoreAreFoundByTheOther() {
    // A key saved by an older version, through QtKeychain, must still be found, and the other way
    // round for the fallback.
    QtKeychainCredentialStore keychain(m_service);
    SecretServiceCredentialStore secrets(m_service, QDBusConnection::sessionBus());

    auto written = writeEntry(keychain, entry, firstKey);
    QVERIFY(written && written->ok);
    auto read = readEntry(secrets, entry);
    QVERIFY(read);
    QCOMPARE(read->status, CredentialReadResult::Status::Found);
    QVERIFY(read->value == firstKey);

    // Written over in place: QtKeychain reads the new key, not a stale twin.
    written = writeEntry(secrets, entry, secondKey);
    QVERIFY(written && written->ok);
    read = readEntry(keychain, entry);
    QVERIFY(read);
    QCOMPARE(read->status, CredentialReadResult::Status::Found);
    QVERIFY(read->value == secondKey);

    written = removeEntry(secrets, entry);
    QVERIFY(written && written->ok);
    read = readEntry(keychain, entry);
    QVERIFY(read);
    QCOMPARE(read->status, CredentialReadResult::Status::NotFound);
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString probeService = qEnvironmentVariable(probeVariable);
    if (!probeService.isEmpty())
        return runProbe(probeService);
    TestKeyring test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyring.moc"
