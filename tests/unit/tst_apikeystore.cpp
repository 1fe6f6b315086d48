#include "core/settings/apikeystore.h"
#include "core/settings/settingsstore.h"

#include "support/fakecredentialstore.h"
#include "support/logcapture.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quillmere;
using namespace std::chrono_literals;
using Mode = FakeCredentialStore::Mode;

namespace {

const QString keyringKey = QStringLiteral("TESTKEYRING0123456");
const QString plainKey = QStringLiteral("TESTKEYPLAIN012345");
const QString userKey = QStringLiteral("TESTKEYUSER0123456");

// Runs the queued answers of the fake keyring.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestApiKeyStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_log.emplace(LogCapture::PassOn::yes); }
    void cleanupTestCase() { m_log.reset(); }
    void init();
    void cleanup();

    void readingAtStart_data();
    void readingAtStart();
    void lockedKeyring_data();
    void lockedKeyring();
    void unlockAfterTheUserChoseAKey();
    void lockedAnswerAfterTimeout();
    void plainCopyRemovedOnlyAfterKeyringHasIt();
    void failedMigrationKeepsPlainCopy();
    void newKeyWithoutKeyringDropsStalePlainCopy();
    void silentKeyringTimesOut_data();
    void silentKeyringTimesOut();
    void lateAnswerAfterTimeout_data();
    void lateAnswerAfterTimeout();
    void settingTheKey_data();
    void settingTheKey();
    void successfulSaveClearsNotice();
    void settingTheKeyBeforeTheKeyringAnswers();
    void clearingTheKeyRemovesEveryCopy();
    void whenReadyRunsOnceForLiveContexts();
    void loadReadsOnce();

private:
    void writePlainKey(const QString &key);
    QByteArray settingsFileText() const;
    std::unique_ptr<ApiKeyStore> makeStore(std::chrono::milliseconds timeout = 4s);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<FakeCredentialStore> m_keyring;
    std::optional<LogCapture> m_log;
};

void TestApiKeyStore::init() {
    m_log->clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("test.conf")));
    m_keyring = std::make_unique<FakeCredentialStore>();
}

void TestApiKeyStore::cleanup() {
    m_keyring.reset();
    m_settings.reset();
    for (const QString &message : m_log->texts()) {
        for (const QString &key : {keyringKey, plainKey, userKey})
            QVERIFY2(!message.contains(key), "a log line holds the API key");
    }
    m_dir.reset();
}

void TestApiKeyStore::writePlainKey(const QString &key) {
    // An older version left the key in the settings file; write it behind the store's back.
    m_settings.reset();
    const QString path = m_dir->filePath(QStringLiteral("test.conf"));
    {
        QSettings raw(path, QSettings::IniFormat);
        raw.setValue(QStringLiteral("apiKey"), key);
        raw.sync();
    }
    m_settings = std::make_unique<SettingsStore>(path);
}

QByteArray TestApiKeyStore::settingsFileText() const {
    QFile file(m_settings->filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

std::unique_ptr<ApiKeyStore> TestApiKeyStore::makeStore(std::chrono::milliseconds timeout) {
    return std::make_unique<ApiKeyStore>(*m_keyring, *m_settings, timeout);
}

void TestApiKeyStore::readingAtStart_data() {
    QTest::addColumn<bool>("inKeyring");
    QTest::addColumn<bool>("plainInFile");
    QTest::addColumn<bool>("keyringWorks");
    QTest::addColumn<QString>("expectedKey");
    QTest::addColumn<bool>("plainLeft");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("written");

    const QString memoryOnly = QStringLiteral(
        "No keyring is available, so your API key is kept in memory for this session only.");
    const QString stillInFile = QStringLiteral("No keyring is available, so your API key stays in "
                                               "the settings file until a keyring can hold it.");
    const QString none;

    QTest::newRow("found") << true << false << true << keyringKey << false << none << QStringList();
    QTest::newRow("found, plain copy too")
        << true << true << true << keyringKey << false << none << QStringList();
    QTest::newRow("nothing stored")
        << false << false << true << QString() << false << none << QStringList();
    QTest::newRow("plain copy only")
        << false << true << true << plainKey << false << none << QStringList{plainKey};
    QTest::newRow("no keyring") << false << false << false << QString() << false << memoryOnly
                                << QStringList();
    QTest::newRow("no keyring, plain copy")
        << true << true << false << plainKey << true << stillInFile << QStringList();
}

void TestApiKeyStore::lockedKeyring_data() {
    QTest::addColumn<bool>("plainInFile");
    QTest::addColumn<QString>("keyWhileLocked");
    QTest::addColumn<QString>("noticeWhileLocked");

    QTest::newRow("key only in the keyring")
        << false << QString() << QStringLiteral("Your keyring is locked; unlock it to connect");
    QTest::newRow("plain copy too")
        << true << plainKey
        << QStringLiteral("Your keyring is locked, so your API key stays in the settings file "
                          "until it is unlocked.");
}

void TestApiKeyStore::lockedKeyring() {
    QFETCH(bool, plainInFile);
    QFETCH(QString, keyWhileLocked);
    QFETCH(QString, noticeWhileLocked);

    m_keyring->entries.insert(QStringLiteral("apiKey"), keyringKey);
    if (plainInFile)
        writePlainKey(plainKey);
    m_keyring->setReadMode(Mode::Locked);
    m_keyring->setWriteMode(Mode::Locked);

    auto store = makeStore();
    store->load();
    QTRY_VERIFY(store->isReady());
    settle();
    // Locked is not "no key saved": it says so, and nothing is written or dropped meanwhile.
    QCOMPARE(store->apiKey(), keyWhileLocked);
    QCOMPARE(store->keyringNotice(), noticeWhileLocked);
    QVERIFY(store->isKeyringLocked());
    QCOMPARE(m_settings->plainApiKey().isEmpty(), !plainInFile);
    QVERIFY(m_keyring->writtenValues().isEmpty());
    QCOMPARE(m_keyring->entries.value(QStringLiteral("apiKey")), keyringKey);

    // The user unlocks the keyring: it is read again and the stored key wins.
    QSignalSpy changed(store.get(), &ApiKeyStore::apiKeyChanged);
    m_keyring->setReadMode(Mode::Answer);
    m_keyring->setWriteMode(Mode::Answer);
    m_keyring->unlock();
    QTRY_COMPARE(store->apiKey(), keyringKey);
    settle();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_keyring->readCount(), 2);
    QVERIFY(store->keyringNotice().isEmpty());
    QVERIFY(!store->isKeyringLocked());
    QVERIFY(m_settings->plainApiKey().isEmpty());

    // Unlocking again reads nothing more.
    m_keyring->unlock();
    settle();
    QCOMPARE(m_keyring->readCount(), 2);
}

void TestApiKeyStore::unlockAfterTheUserChoseAKey() {
    m_keyring->entries.insert(QStringLiteral("apiKey"), keyringKey);
    m_keyring->setReadMode(Mode::Locked);
    auto store = makeStore();
    store->load();
    QTRY_VERIFY(store->isReady());
    store->setApiKey(userKey);
    settle();

    m_keyring->setReadMode(Mode::Answer);
    m_keyring->unlock();
    settle();
    QCOMPARE(store->apiKey(), userKey);
    QCOMPARE(m_keyring->readCount(), 1);
}

void TestApiKeyStore::lockedAnswerAfterTimeout() {
    m_keyring->setReadMode(Mode::Hold);
    auto store = makeStore(10ms);
    store->load();
    QTRY_VERIFY(store->isReady());
    QVERIFY(store->keyringNotice().startsWith(QStringLiteral("The keyring did not answer")));

    // The answer that finally comes tells the user what to do.
    m_keyring->setReadMode(Mode::Locked);
    m_keyring->releaseHeld();
    settle();
    QCOMPARE(store->keyringNotice(),
             QStringLiteral("Your keyring is locked; unlock it to connect"));
    m_keyring->entries.insert(QStringLiteral("apiKey"), keyringKey);
    m_keyring->setReadMode(Mode::Answer);
    m_keyring->unlock();
    QTRY_COMPARE(store->apiKey(), keyringKey);
}

void TestApiKeyStore::readingAtStart() {
    QFETCH(bool, inKeyring);
    QFETCH(bool, plainInFile);
    QFETCH(bool, keyringWorks);
    QFETCH(QString, expectedKey);
    QFETCH(bool, plainLeft);
    QFETCH(QString, notice);
    QFETCH(QStringList, written);

    if (inKeyring)
        m_keyring->entries.insert(QStringLiteral("apiKey"), keyringKey);
    if (plainInFile)
        writePlainKey(plainKey);
    if (!keyringWorks) {
        m_keyring->setReadMode(Mode::Unavailable);
        m_keyring->setWriteMode(Mode::Unavailable);
        // A backend that quotes what it was given must not carry the key anywhere.
        if (plainInFile)
            m_keyring->setFailureReason(QStringLiteral("no secret service for ") + plainKey);
    }

    auto store = makeStore();
    QSignalSpy ready(store.get(), &ApiKeyStore::readyChanged);
    QSignalSpy changed(store.get(), &ApiKeyStore::apiKeyChanged);
    QVERIFY(!store->isReady());
    store->load();
    QTRY_VERIFY(store->isReady());
    settle();

    QCOMPARE(ready.size(), 1);
    QCOMPARE(store->apiKey(), expectedKey);
    QCOMPARE(changed.size(), expectedKey.isEmpty() ? 0 : 1);
    QCOMPARE(m_settings->plainApiKey().isEmpty(), !plainLeft);
    QCOMPARE(store->keyringNotice(), notice);
    QCOMPARE(m_keyring->writtenValues(), written);
}

void TestApiKeyStore::plainCopyRemovedOnlyAfterKeyringHasIt() {
    writePlainKey(plainKey);
    m_keyring->setWriteMode(Mode::Hold);
    auto store = makeStore();
    store->load();
    QTRY_VERIFY(store->isReady());
    settle();

    // Usable at once, while the keyring write is still pending and the plain copy stays.
    QCOMPARE(store->apiKey(), plainKey);
    QCOMPARE(m_keyring->heldCount(), 1);
    QCOMPARE(m_settings->plainApiKey(), plainKey);

    m_keyring->releaseHeld();
    settle();
    QCOMPARE(m_keyring->entries.value(QStringLiteral("apiKey")), plainKey);
    QVERIFY(m_settings->plainApiKey().isEmpty());
    QVERIFY(!settingsFileText().contains(plainKey.toUtf8()));
    QVERIFY(store->keyringNotice().isEmpty());
}

void TestApiKeyStore::failedMigrationKeepsPlainCopy() {
    writePlainKey(plainKey);
    m_keyring->setWriteMode(Mode::Unavailable);
    m_keyring->setFailureReason(QStringLiteral("collection is read-only for ") + plainKey);
    auto store = makeStore();
    QSignalSpy noticeChanged(store.get(), &ApiKeyStore::keyringNoticeChanged);
    store->load();
    QTRY_VERIFY(store->isReady());
    QTRY_COMPARE(noticeChanged.size(), 1);

    QCOMPARE(store->apiKey(), plainKey);
    QCOMPARE(m_settings->plainApiKey(), plainKey);
    QVERIFY(!m_keyring->entries.contains(QStringLiteral("apiKey")));
    QCOMPARE(store->keyringNotice(),
             QStringLiteral("Could not move your API key to the keyring: collection is read-only "
                            "for ***. It stays in the settings file for now."));
}

void TestApiKeyStore::newKeyWithoutKeyringDropsStalePlainCopy() {
    writePlainKey(plainKey);
    m_keyring->setReadMode(Mode::Unavailable);
    m_keyring->setWriteMode(Mode::Unavailable);
    auto store = makeStore();
    store->load();
    QTRY_VERIFY(store->isReady());
    QCOMPARE(store->apiKey(), plainKey);

    store->setApiKey(userKey);
    QTRY_VERIFY(store->keyringNotice().startsWith(QStringLiteral("Could not save")));
    QCOMPARE(store->apiKey(), userKey);
    // The old clear copy must not come back at the next start in place of the new key, and
    // the new one is never written in clear.
    QVERIFY(m_settings->plainApiKey().isEmpty());
    QVERIFY(!settingsFileText().contains(userKey.toUtf8()));
}

void TestApiKeyStore::silentKeyringTimesOut_data() {
    QTest::addColumn<bool>("plainInFile");
    QTest::addColumn<QString>("expectedKey");
    QTest::addColumn<QString>("notice");

    QTest::newRow("nothing in the file")
        << false << QString()
        << QStringLiteral("The keyring did not answer, so your API key is kept in memory for "
                          "this session only.");
    QTest::newRow("plain copy in the file")
        << true << plainKey
        << QStringLiteral("The keyring did not answer, so your API key stays in the settings "
                          "file until a keyring can hold it.");
}

void TestApiKeyStore::silentKeyringTimesOut() {
    QFETCH(bool, plainInFile);
    QFETCH(QString, expectedKey);
    QFETCH(QString, notice);
    if (plainInFile)
        writePlainKey(plainKey);
    m_keyring->setReadMode(Mode::Hold);

    // A zero timeout expires on the next event loop pass, with the read still unanswered.
    auto store = makeStore(0ms);
    store->load();
    QVERIFY(!store->isReady());
    QTRY_VERIFY(store->isReady());
    settle();

    QCOMPARE(m_keyring->heldCount(), 1);
    QCOMPARE(store->apiKey(), expectedKey);
    QCOMPARE(store->keyringNotice(), notice);
    QVERIFY(m_keyring->writtenValues().isEmpty());
    QCOMPARE(m_settings->plainApiKey(), expectedKey);
}

void TestApiKeyStore::lateAnswerAfterTimeout_data() {
    QTest::addColumn<bool>("userSetsKey");
    QTest::addColumn<QString>("expectedKey");
    QTest::newRow("user chose a key meanwhile") << true << userKey;
    QTest::newRow("nothing chosen meanwhile") << false << keyringKey;
}

void TestApiKeyStore::lateAnswerAfterTimeout() {
    QFETCH(bool, userSetsKey);
    QFETCH(QString, expectedKey);
    m_keyring->entries.insert(QStringLiteral("apiKey"), keyringKey);
    m_keyring->setReadMode(Mode::Hold);
    auto store = makeStore(0ms);
    store->load();
    QTRY_VERIFY(store->isReady());
    QVERIFY(!store->keyringNotice().isEmpty());

    if (userSetsKey)
        store->setApiKey(userKey);
    // The old keyring value answers before the new one is written.
    m_keyring->releaseHeld();
    settle();

    QCOMPARE(store->apiKey(), expectedKey);
    QCOMPARE(m_keyring->entries.value(QStringLiteral("apiKey")), expectedKey);
    QVERIFY(store->keyringNotice().isEmpty());
}

void TestApiKeyStore::settingTheKey_data() {
    QTest::addColumn<bool>("keyringWorks");
    QTest::addColumn<QString>("notice");
    QTest::newRow("saved") << true << QString();
    QTest::newRow("keyring refuses")
        << false
        << QStringLiteral("Could not save your API key to the keyring: cannot store ***. It is "
                          "kept in memory for this session only.");
}

void TestApiKeyStore::settingTheKey() {
    QFETCH(bool, keyringWorks);
    QFETCH(QString, notice);
    auto store = makeStore();
    store->load();
    QTRY_VERIFY(store->isReady());
    if (!keyringWorks) {
        m_keyring->setWriteMode(Mode::Unavailable);
        m_keyring->setFailureReason(QStringLiteral("cannot store ") + userKey + u'.');
    }
    QSignalSpy changed(store.get(), &ApiKeyStore::apiKeyChanged);

    store->setApiKey(userKey);
    // In memory at once, before the keyring answers.
    QCOMPARE(changed.size(), 1);
    QVERIFY(changed.first().isEmpty());
    QCOMPARE(store->apiKey(), userKey);
    settle();

    QCOMPARE(store->apiKey(), userKey);
    QCOMPARE(m_keyring->entries.contains(QStringLiteral("apiKey")), keyringWorks);
    QCOMPARE(store->keyringNotice(), notice);
    QVERIFY(!settingsFileText().contains(userKey.toUtf8()));
    QVERIFY(m_settings->plainApiKey().isEmpty());
}

void TestApiKeyStore::successfulSaveClearsNotice() {
    m_keyring->setWriteMode(Mode::Unavailable);
    auto store = makeStore();
    store->load();
    QTRY_VERIFY(store->isReady());
    store->setApiKey(userKey);
    QTRY_VERIFY(!store->keyringNotice().isEmpty());

    m_keyring->setWriteMode(Mode::Answer);
    QSignalSpy noticeChanged(store.get(), &ApiKeyStore::keyringNoticeChanged);
    store->setApiKey(keyringKey);
    QTRY_COMPARE(noticeChanged.size(), 1);
    QVERIFY(store->keyringNotice().isEmpty());
    QCOMPARE(m_keyring->entries.value(QStringLiteral("apiKey")), keyringKey);
}

void TestApiKeyStore::settingTheKeyBeforeTheKeyringAnswers() {
    m_keyring->entries.insert(QStringLiteral("apiKey"), keyringKey);
    m_keyring->setReadMode(Mode::Hold);
    auto store = makeStore();
    QObject context;
    int readyRuns = 0;
    store->whenReady(&context, [&readyRuns] { ++readyRuns; });
    store->load();
    settle();
    QVERIFY(!store->isReady());

    store->setApiKey(userKey);
    QVERIFY(store->isReady());
    QCOMPARE(readyRuns, 1);

    m_keyring->releaseHeld();
    settle();
    QCOMPARE(store->apiKey(), userKey);
    QCOMPARE(m_keyring->entries.value(QStringLiteral("apiKey")), userKey);
    QCOMPARE(readyRuns, 1);
}

void TestApiKeyStore::clearingTheKeyRemovesEveryCopy() {
    m_keyring->entries.insert(QStringLiteral("apiKey"), keyringKey);
    auto store = makeStore();
    store->load();
    QTRY_COMPARE(store->apiKey(), keyringKey);
    writePlainKey(plainKey); // a stray copy written by an older version running meanwhile
    store = std::make_unique<ApiKeyStore>(*m_keyring, *m_settings);
    store->load();
    QTRY_VERIFY(store->isReady());

    QSignalSpy changed(store.get(), &ApiKeyStore::apiKeyChanged);
    store->setApiKey(QString());
    settle();
    QCOMPARE(changed.size(), 1);
    QVERIFY(store->apiKey().isEmpty());
    QVERIFY(!m_keyring->entries.contains(QStringLiteral("apiKey")));
    QVERIFY(m_settings->plainApiKey().isEmpty());
    QVERIFY(store->keyringNotice().isEmpty());
}

void TestApiKeyStore::whenReadyRunsOnceForLiveContexts() {
    m_keyring->entries.insert(QStringLiteral("apiKey"), keyringKey);
    auto store = makeStore();
    int liveRuns = 0;
    int goneRuns = 0;
    QString keySeen;
    QObject live;
    auto gone = std::make_unique<QObject>();
    store->whenReady(&live, [&] {
        ++liveRuns;
        keySeen = store->apiKey();
    });
    store->whenReady(gone.get(), [&goneRuns] { ++goneRuns; });
    gone.reset();

    store->load();
    QTRY_VERIFY(store->isReady());
    settle();
    QCOMPARE(liveRuns, 1);
    QCOMPARE(goneRuns, 0);
    QCOMPARE(keySeen, keyringKey);

    // Already ready: runs at once.
    int lateRuns = 0;
    store->whenReady(&live, [&lateRuns] { ++lateRuns; });
    QCOMPARE(lateRuns, 1);
    store->setApiKey(userKey);
    settle();
    QCOMPARE(liveRuns, 1);
    QCOMPARE(lateRuns, 1);
}

void TestApiKeyStore::loadReadsOnce() {
    auto store = makeStore();
    store->load();
    store->load();
    QTRY_VERIFY(store->isReady());
    store->load();
    settle();
    QCOMPARE(m_keyring->readCount(), 1);
}

QTEST_GUILESS_MAIN(TestApiKeyStore)
#include "tst_apikeystore.moc"
