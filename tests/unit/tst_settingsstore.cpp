// The settings folder as a user meets it: values read through the key table, each document in its
// own file, hand-edit slips that cost no other setting, and files only the user can read.
#include "core/model/notificationrule.h"
#include "core/model/preferredbrowser.h"
#include "core/model/watchlistitem.h"
#include "core/settings/refreshinterval.h"
#include "core/settings/settingsstore.h"
#include "core/util/privatefiles.h"
#include "support/childprocess.h"
#include "support/fakeclock.h"
#include "support/logcapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <functional>

using namespace quillmere;

namespace {

// Masks the group and other bits but leaves out the User bits, which Qt fills in for the running
// process and which would say nothing about who else can reach the file.
constexpr QFile::Permissions othersBits = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// Returns an empty array both for an empty file and for one that cannot be opened, so a check that
// some text is absent also needs proof that the file was there.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes straight through QFile, as an editor would, so the bytes reach the disk without any help
// from the store. A failed check here leaves this helper but not the test that called it; the test
// is still marked as failed.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Looks at permission bits alone. Whether the path exists has to be shown by another check, such
// as comparing the contents first or calling QFileInfo::exists.
bool isPrivate(const QString &path) {
    return (QFile::permissions(path) & othersBits) == 0;
}

// A custom rule list, so a reset to the defaults cannot pass for it.
QByteArray customRules() {
    // Built with the encoder the store is given, so decoding these bytes yields the list the tests
    // compare against.
    return encodeNotificationRuleList(
        {{QStringLiteral("my_energy"), NotificationRule::BarType::energy, 55, true,
          QStringLiteral("Glass")}});
}

// The values differ from the defaults (System, System Default, false, 30), so a store that fell
// back to defaults would be noticed. The length counts too: the text is 98 bytes, and
// fullDiskKeepsTheSettingsFile derives its limit from it.
const QByteArray goodSettings = "[General]\n"
                                "appearanceMode=Dark\n"
                                "preferredBrowser=Firefox\n"
                                "reduceTransparency=true\n"
                                "refreshInterval=60\n";

// A fixed seed gives the same bytes on each run, so a failing row can be repeated from the seed in
// its name. The bytes span 0 to 255 and may include line ends, quotes and brackets.
QByteArray garbage(quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(512, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// The dated copies carry this moment in their names: 2026-01-02 03:04:05 UTC becomes the suffix
// .damaged-20260102-030405. Changing it means changing the names the tests expect.
const QDateTime stamp(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());

// Makes distinct items, so the encoded size grows with the count: n = 0 gives id 200 and price
// 1000, n = 1 gives id 201 and price 2000. The full-disk test uses 3 items against 40.
QList<WatchlistItem> watchedItems(int count) {
    QList<WatchlistItem> items;
    for (int n = 0; n < count; ++n) {
        WatchlistItem item;
        item.id = 200 + n;
        item.name = QStringLiteral("Item %1").arg(n);
        item.targetPrice = 1000 * (n + 1);
        items.append(item);
    }
    return items;
}

} // namespace

// QTest calls the private slots in turn, with a slot ending in _data filling the rows for the slot
// of the same name. Most tests follow one pattern: prepare the folder by hand, build a store on
// iniPath(), then check both what the store answers and what is on disk. A second store on the
// same path stands for the next start of the program.
class TestSettingsStore final : public QObject {
    Q_OBJECT

private:
    // The store is given just this path; the documents and the damaged copies are expected beside
    // it in the same folder.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("quillmere.conf")); }
    QString inFolder(const QString &name) const { return m_dir->filePath(name); }
    QString rulesFile() const { return inFolder(QStringLiteral("notification-rules.json")); }

    // Owns the folder of the current test; replacing or destroying it removes the folder with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Stays at the stamp for the whole run, because no test advances it. A test that needs time to
    // pass makes its own clock, or the copy names expected elsewhere would shift.
    FakeClock m_clock{stamp};

private Q_SLOTS:
    // QTest runs this before each test function and again before each data row, so no row sees
    // files from the one before. The previous folder is deleted when the pointer is replaced.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // --- plain values through the key table ---

    void absentValuesReadAsDefaults() {
        // The folder is still empty here, so these answers come from the defaults and not from a
        // file.
        SettingsStore store(iniPath(), m_clock);
        QCOMPARE(store.refreshInterval(), 30);
        QCOMPARE(store.appearanceMode(), QStringLiteral("System"));
        QCOMPARE(store.reduceTransparency(), false);
        QCOMPARE(store.preferredBrowser(), QStringLiteral("System Default"));
        QCOMPARE(store.plainApiKey(), QString());
    }

    // Two rules meet in these rows: anything that reads as a number is brought into 15 to 120,
    // while text that is not a number gives the default of 30. So 0 becomes 15, but an empty value
    // becomes 30.
    void refreshIntervalReadsWithinBounds_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("seconds");
        QTest::newRow("zero") << QByteArray("0") << 15;
        QTest::newRow("negative") << QByteArray("-5") << 15;
        QTest::newRow("one second") << QByteArray("1") << 15;
        QTest::newRow("just below") << QByteArray("14") << 15;
        QTest::newRow("lowest") << QByteArray("15") << 15;
        QTest::newRow("not a choice but within") << QByteArray("45") << 45;
        QTest::newRow("highest") << QByteArray("120") << 120;
        QTest::newRow("just above") << QByteArray("121") << 120;
        // 2147484 seconds are 2147484000 milliseconds, just past the largest signed 32-bit value,
        // 2147483647. Bounding after such a multiplication could see a negative number and give
        // 15.
        QTest::newRow("overflows milliseconds") << QByteArray("2147484") << 120;
        // 4294968 seconds are 4294968000 milliseconds, which wraps in 32 bits to 704, a value that
        // looks small and positive. The upper bound has to be applied to the seconds.
        QTest::newRow("wraps milliseconds") << QByteArray("4294968") << 120;
        // Too large for a 64-bit integer, so a plain integer conversion fails. It must still count
        // as a large number and give 120, not be taken for a word and give 30.
        QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999") << 120;
        QTest::newRow("far negative") << QByteArray("-99999999999999999999") << 15;
        // The fraction is dropped, so a decimal value is kept as a number and not replaced by the
        // default.
        QTest::newRow("fraction") << QByteArray("60.5") << 60;
        QTest::newRow("spaces") << QByteArray(" 60 ") << 60;
        QTest::newRow("word") << QByteArray("fast") << 30;
        QTest::newRow("empty") << QByteArray() << 30;
    }

    void refreshIntervalReadsWithinBounds() {
        QFETCH(QByteArray, stored);
        QFETCH(int, seconds);
        // The line is put together as raw bytes, because saving through QSettings could quote or
        // escape the value and hide what a hand edit looks like to the reader.
        writeFile(iniPath(), "[General]\nrefreshInterval=" + stored + "\n");
        SettingsStore store(iniPath(), m_clock);
        QCOMPARE(store.refreshInterval(), seconds);
    }

    void refreshIntervalIsStoredWithinBounds_data() {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("stored");
        QTest::newRow("zero") << 0 << 15;
        QTest::newRow("five") << 5 << 15;
        QTest::newRow("a choice") << 60 << 60;
        QTest::newRow("ten minutes") << 600 << 120;
    }

    void refreshIntervalIsStoredWithinBounds() {
        QFETCH(int, chosen);
        QFETCH(int, stored);
        {
            SettingsStore store(iniPath(), m_clock);
            // The signal must carry the bounded value, not the chosen one: for 600 it reports 120,
            // the same number the getter returns and the file holds.
            QSignalSpy changed(&store, &SettingsStore::refreshIntervalChanged);
            store.setRefreshInterval(chosen);
            QCOMPARE(changed.size(), 1);
            QCOMPARE(changed.first().first().toInt(), stored);
            QCOMPARE(store.refreshInterval(), stored);
        }
        // Read after the store has gone out of scope, so this checks what is left on disk and not
        // a value held in memory.
        QVERIFY(readFile(iniPath()).contains("refreshInterval=" + QByteArray::number(stored)));
    }

    void handEditedTexts_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("browser");
        QTest::newRow("plain") << QByteArray("[General]\npreferredBrowser=Firefox\n")
                               << QStringLiteral("Firefox");
        // These three bytes are the UTF-8 byte-order mark that some editors put first. Taken as
        // text they would become part of the section header, and the values below would not be
        // found under General.
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF[General]\npreferredBrowser=Firefox\n")
            << QStringLiteral("Firefox");
        // Qt's INI reader splits an unquoted value at commas into a list, and a list of two does
        // not convert to a string. The store has to give back the text as typed, including the
        // space after the comma.
        QTest::newRow("unquoted comma")
            << QByteArray("[General]\npreferredBrowser=Google Chrome, beta\n")
            << QStringLiteral("Google Chrome, beta");
        // The carriage return must not end up in the value, or the name would no longer match.
        QTest::newRow("windows line ends")
            << QByteArray("[General]\r\npreferredBrowser=Brave\r\n") << QStringLiteral("Brave");
    }

    // Shapes an editor leaves that are not damage: read as meant, nothing copied aside.
    void handEditedTexts() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, browser);
        writeFile(iniPath(), ini);
        SettingsStore store(iniPath(), m_clock);
        QCOMPARE(store.preferredBrowser(), browser);
        // A correct value alone is not enough: treating these shapes as damage would also raise a
        // notice and leave a copy behind.
        QVERIFY(store.damageNotice().isEmpty());
        QVERIFY(QDir(m_dir->path()).entryList({QStringLiteral("*.damaged*")}).isEmpty());
    }

    // Case does not matter and 1 counts as true. An unknown word gives the default of false,
    // although Qt's own string conversion would take any text other than empty, 0 and false as
    // true.
    void reduceTransparencyReads_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("upper case") << QByteArray("TRUE") << true;
        QTest::newRow("one") << QByteArray("1") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("a word reads as the default") << QByteArray("banana") << false;
    }

    void reduceTransparencyReads() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, on);
        writeFile(iniPath(), "[General]\nreduceTransparency=" + stored + "\n");
        SettingsStore store(iniPath(), m_clock);
        QCOMPARE(store.reduceTransparency(), on);
    }

    // --- documents in their own files ---

    void documentsLiveInTheirOwnFiles_data() {
        // Ties the keys to the file names on disk. A renamed file would leave the user's existing
        // document unread, so a change here needs a way to carry the old file over.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("rules") << keys::notificationRules
                               << QStringLiteral("notification-rules.json");
        QTest::newRow("travel alerts")
            << keys::travelNotificationSettings << QStringLiteral("travel-alerts.json");
        QTest::newRow("quick links") << keys::customShortcuts << QStringLiteral("quick-links.json");
        QTest::newRow("watchlist") << keys::watchlist << QStringLiteral("watchlist.json");
        QTest::newRow("feedback") << keys::appFeedbackState << QStringLiteral("feedback.json");
    }

    void documentsLiveInTheirOwnFiles() {
        QFETCH(QString, key);
        QFETCH(QString, fileName);
        // Indented on purpose: the file is later compared byte for byte, so a store that
        // reformatted the document would fail.
        const QByteArray json = "[\n    {\n        \"id\": 1\n    }\n]\n";
        {
            SettingsStore store(iniPath(), m_clock);
            QVERIFY(!store.document(key).has_value());
            QSignalSpy changed(&store, &SettingsStore::valueChanged);
            store.setDocument(key, json);
            QCOMPARE(changed.size(), 1);
            QCOMPARE(changed.first().first().toString(), key);
            // Changes a plain value as well, so that there is a settings file to search below.
            // Without it the check that the key is absent would pass on a missing file.
            store.setRefreshInterval(60);
        }
        QCOMPARE(readFile(inFolder(fileName)), json);
        QVERIFY(isPrivate(inFolder(fileName)));
        QVERIFY(!readFile(iniPath()).contains(key.toUtf8()));
        SettingsStore reread(iniPath(), m_clock);
        QCOMPARE(reread.document(key), std::optional<QByteArray>(json));
    }

    // An older version kept every document as one INI value.
    void iniDocumentsMoveToTheirFilesOnce() {
        const QByteArray rules =
            QJsonDocument::fromJson(customRules()).toJson(QJsonDocument::Compact);
        const QByteArray watchlist = "[{\"id\":206,\"name\":\"Xanax\"}]";
        {
            // QSettings writes its changes when it is destroyed, so this block has to close before
            // the store opens the same file.
            QSettings old(iniPath(), QSettings::IniFormat);
            old.setValue(keys::notificationRules, QString::fromUtf8(rules));
            old.setValue(keys::watchlist, QString::fromUtf8(watchlist));
            old.setValue(keys::travelNotificationSettings, QStringLiteral("{not json"));
            old.setValue(keys::refreshInterval, 60);
        }
        {
            SettingsStore store(iniPath(), m_clock);
            QCOMPARE(store.refreshInterval(), 60);
            // Read from the disk before any document is asked for, so the move cannot depend on
            // someone loading the rules first.
            const QByteArray movedRules = readFile(rulesFile());
            // Compares the decoded lists, because the move changes the layout of the text but must
            // not change its meaning.
            QCOMPARE(decodeNotificationRuleList(movedRules),
                     decodeNotificationRuleList(customRules()));
            // Pretty-printed, so a user can edit it.
            QVERIFY(movedRules.contains("\n    {"));
            QCOMPARE(decodeWatchlistItemList(readFile(inFolder(QStringLiteral("watchlist.json"))))
                         ->first()
                         .name,
                     QStringLiteral("Xanax"));
            // Unreadable text moves as it is, to be kept aside when its owner loads it.
            QCOMPARE(readFile(inFolder(QStringLiteral("travel-alerts.json"))),
                     QByteArray("{not json"));
        }
        const QByteArray ini = readFile(iniPath());
        QVERIFY2(!ini.contains("notificationRules") && !ini.contains("watchlist") &&
                     !ini.contains("travelNotificationSettings"),
                 ini.constData());
        QVERIFY(ini.contains("refreshInterval=60"));

        // Once moved, an edit of the file survives the next start.
        writeFile(inFolder(QStringLiteral("watchlist.json")), "[]\n");
        // The INI file no longer holds the watchlist, so the emptied list stays empty and the item
        // moved before does not come back.
        SettingsStore again(iniPath(), m_clock);
        QCOMPARE(again.document(keys::watchlist), std::optional<QByteArray>("[]\n"));
    }

    // --- damaged files ---

    void damagedIniKeepsEveryOtherSetting_data() {
        // Each row is a damaged part followed by an INI text, joined by the test into one file.
        // The settings in the second part must be found whatever stands in front of them.
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<QByteArray>("ini");
        // The broken line sets the appearance; everything else must survive.
        const QByteArray rest = "preferredBrowser=Firefox\n"
                                "reduceTransparency=true\n"
                                "refreshInterval=60\n"
                                "customShortcuts=\"[{\\\"id\\\": \\\"home\\\"}]\""
                                "\n";
        // In Qt's INI reader an open quote carries on past the line end, so the lines after it
        // would be swallowed into the appearance value.
        QTest::newRow("missing quote")
            << QByteArray() << QByteArray("[General]\nappearanceMode=\"Dark\n" + rest);
        QTest::newRow("unclosed section header")
            << QByteArray() << QByteArray("[General\nappearanceMode=Dark\n" + rest);
        // The line break before the header makes it start on a line of its own, whatever byte the
        // random block ends with.
        for (const quint32 seed : {1u, 7u, 42u, 2024u}) {
            QTest::addRow("512 random bytes, seed %u", seed)
                << garbage(seed) << QByteArray("\n[General]\n" + rest);
        }
        QTest::newRow("512 quotes") << QByteArray(512, '"') << QByteArray("\n[General]\n" + rest);
        // No line break follows the brackets, so the header shares their line and is itself part
        // of the damage.
        QTest::newRow("512 brackets") << QByteArray(512, '[') << QByteArray("[General]\n" + rest);
        // The lines are well formed but stand under a section the store does not use, where Qt
        // would name them Prefs/refreshInterval and so on.
        QTest::newRow("values under another header") << QByteArray("[Prefs]\n") << rest;
        QTest::newRow("512 letters") << QByteArray(512, 'x') << QByteArray("\n[General]\n" + rest);
    }

    void damagedIniKeepsEveryOtherSetting() {
        QFETCH(QByteArray, damage);
        QFETCH(QByteArray, ini);
        const QByteArray original = damage + ini;
        writeFile(iniPath(), original);
        writeFile(rulesFile(), customRules());

        // Starts before the store is built, because the damage is found and logged during
        // construction.
        const LogCapture log;
        SettingsStore store(iniPath(), m_clock);
        // The appearance is left out of these checks, since in some rows its line is the broken
        // one.
        QCOMPARE(store.preferredBrowser(), QStringLiteral("Firefox"));
        QCOMPARE(store.reduceTransparency(), true);
        QCOMPARE(store.refreshInterval(), 60);
        const std::optional<QByteArray> links = store.document(keys::customShortcuts);
        QVERIFY(links.has_value());
        QCOMPARE(
            QJsonDocument::fromJson(*links).array().first().toObject().value(QStringLiteral("id")),
            QJsonValue(QStringLiteral("home")));
        // The rules are in their own file, so a damaged INI file must not reset them. A fall back
        // to the defaults would show, as the list is a custom one.
        QCOMPARE(store.loadOrDefault(keys::notificationRules, decodeNotificationRuleList,
                                     NotificationRule::defaults(), encodeNotificationRuleList),
                 *decodeNotificationRuleList(customRules()));

        const QString copy = iniPath() + QStringLiteral(".damaged-20260102-030405");
        // The copy holds the file exactly as it was found, with the broken bytes included, so
        // nothing the repair dropped is lost.
        QCOMPARE(readFile(copy), original);
        QVERIFY(isPrivate(copy));
        QCOMPARE(store.damageNotice(),
                 QStringLiteral("Your settings file was damaged; a copy was kept at ") + copy);
        QCOMPARE(log.lines(QStringLiteral("com.quillmere.settings: ")).filter(copy).size(), 1);

        // The repaired file reads cleanly at the next start: no second copy, no notice.
        SettingsStore again(iniPath(), m_clock);
        QVERIFY(again.damageNotice().isEmpty());
        QCOMPARE(again.preferredBrowser(), QStringLiteral("Firefox"));
        // The clock has not moved, but a second copy in the same second would get a name of its
        // own ending in -2, so a count of one does show that none was made.
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.damaged*")}).size(), 1);
    }

    // Guards against the damage check being too eager: quotes, a comma, a semicolon and outer
    // spaces are legal once QSettings has escaped them. Opening the store must leave the bytes
    // unchanged, not merely give the same values.
    void soundIniIsLeftAlone() {
        {
            QSettings written(iniPath(), QSettings::IniFormat);
            written.setValue(keys::preferredBrowser, QStringLiteral("Brave, \"nightly\"; x=1"));
            written.setValue(keys::appearanceMode, QStringLiteral(" Dark "));
            written.setValue(keys::refreshInterval, 120);
        }
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = readFile(iniPath());
        SettingsStore store(iniPath(), m_clock);
        QVERIFY(store.damageNotice().isEmpty());
        QCOMPARE(store.preferredBrowser(), QStringLiteral("Brave, \"nightly\"; x=1"));
        QCOMPARE(store.appearanceMode(), QStringLiteral(" Dark "));
        QCOMPARE(readFile(iniPath()), before);
        QVERIFY(QDir(m_dir->path()).entryList({QStringLiteral("*.damaged*")}).isEmpty());
    }

    // A key an older version left in clear goes on to the keyring, not into the copy.
    void damagedCopyKeepsNoKey() {
        const QString key = QStringLiteral("TESTKEYDAMAGED01");
        // The key stands right after the line with the open quote, so it is recovered by the
        // repair and not by a normal read.
        writeFile(iniPath(), "[General]\nappearanceMode=\"Dark\napiKey=" + key.toUtf8() +
                                 "\nrefreshInterval=60\n");
        SettingsStore store(iniPath(), m_clock);
        QCOMPARE(store.plainApiKey(), key);
        const QByteArray copy = readFile(iniPath() + QStringLiteral(".damaged-20260102-030405"));
        // The copy is therefore not byte for byte the original when a key is present: other lines
        // stay and the key's text is taken out.
        QVERIFY(copy.contains("refreshInterval=60"));
        QVERIFY(!copy.isEmpty() && !copy.contains(key.toUtf8()));
    }

    void damagedDocumentIsKeptAside() {
        // Valid JSON, yet not a list the decoder accepts. Damage to a document means that its
        // decoder refuses it, not just that the JSON is broken.
        const QByteArray damaged = "[{\"id\":\"x\",\"barType\":\"energy\"}]";
        writeFile(rulesFile(), damaged);
        SettingsStore store(iniPath(), m_clock);
        const LogCapture log;
        // Passing the encoder as the last argument lets the store write the defaults back. The
        // damaged text has to be copied aside first, or that write would destroy it.
        const auto rules =
            store.loadOrDefault(keys::notificationRules, decodeNotificationRuleList,
                                NotificationRule::defaults(), encodeNotificationRuleList);
        QCOMPARE(rules, NotificationRule::defaults());
        const QString copy = rulesFile() + QStringLiteral(".damaged-20260102-030405");
        QCOMPARE(readFile(copy), damaged);
        QCOMPARE(decodeNotificationRuleList(readFile(rulesFile())),
                 std::optional(NotificationRule::defaults()));
        QVERIFY(store.damageNotice().contains(copy));
        QCOMPARE(log.lines(copy).size(), 1);
    }

    // A list its owner does not write back stays as it is until the owner saves.
    void damagedDocumentWithoutWriteBackStays() {
        const QString path = inFolder(QStringLiteral("watchlist.json"));
        writeFile(path, "[{\"id\":\"206\"}]");
        SettingsStore store(iniPath(), m_clock);
        // No encoder is passed, so the store has no way to write a replacement. The copy is made
        // all the same, and the original keeps its bytes.
        QVERIFY(
            store.loadOrDefault(keys::watchlist, decodeWatchlistItemList, QList<WatchlistItem>())
                .isEmpty());
        QCOMPARE(readFile(path), QByteArray("[{\"id\":\"206\"}]"));
        QCOMPARE(readFile(path + QStringLiteral(".damaged-20260102-030405")),
                 QByteArray("[{\"id\":\"206\"}]"));
    }

    // Each damage keeps its own dated copy, also two within one second; the newest five stay.
    void everyDamageKeepsItsOwnCopy() {
        // A clock of its own, since this test moves the time forward and the shared one must stay
        // at the stamp.
        FakeClock clock(stamp);
        QStringList kept;
        for (int n = 0; n < 7; ++n) {
            const QByteArray damaged = "[{\"id\":\"" + QByteArray::number(n) + "\"}]";
            // The damage is written anew in each round, because the load before it replaced the
            // file with the defaults.
            writeFile(rulesFile(), damaged);
            SettingsStore store(iniPath(), clock);
            store.loadOrDefault(keys::notificationRules, decodeNotificationRuleList,
                                NotificationRule::defaults(), encodeNotificationRuleList);
            kept.append(QString::fromUtf8(damaged));
            // Two damages in the same second, then a day apart.
            if (n % 2 == 1)
                clock.advance(24 * 3600);
        }
        // The dot after json keeps the live rules file out of the list, so the copies alone are
        // counted.
        const QStringList copies =
            QDir(m_dir->path())
                .entryList({QStringLiteral("notification-rules.json.*")}, QDir::Files);
        QCOMPARE(copies.size(), privatefiles::keptDamagedCopies);
        QStringList contents;
        for (const QString &copy : copies)
            contents.append(QString::fromUtf8(readFile(inFolder(copy))));
        contents.sort();
        // Of seven copies the two oldest are gone, which leaves rounds 2 to 6. Sorting the texts
        // restores that order, as they differ in a single digit.
        QCOMPARE(contents, kept.mid(2));
        QVERIFY(
            copies.contains(QStringLiteral("notification-rules.json.damaged-20260103-030405-2")));
    }

    void readableOrAbsentDocumentIsNotCopied() {
        writeFile(rulesFile(), customRules());
        SettingsStore store(iniPath(), m_clock);
        QCOMPARE(store.loadOrDefault(keys::notificationRules, decodeNotificationRuleList,
                                     NotificationRule::defaults(), encodeNotificationRuleList),
                 *decodeNotificationRuleList(customRules()));
        // Absent: the defaults are written, nothing is kept aside.
        QVERIFY(
            store.loadOrDefault(keys::watchlist, decodeWatchlistItemList, QList<WatchlistItem>())
                .isEmpty());
        // No encoder was given for the watchlist, so asking for it while absent creates no file.
        QVERIFY(!QFileInfo::exists(inFolder(QStringLiteral("watchlist.json"))));
        QVERIFY(QDir(m_dir->path()).entryList({QStringLiteral("*.damaged*")}).isEmpty());
        QVERIFY(store.damageNotice().isEmpty());
    }

    void damageNoticeClearsOnce() {
        writeFile(iniPath(), "[General]\nappearanceMode=\"Dark\n");
        SettingsStore store(iniPath(), m_clock);
        // The notice was already raised while the store was built, so the spy counts just the
        // clearing. The second call finds nothing to clear and must stay silent.
        QSignalSpy changed(&store, &SettingsStore::damageNoticeChanged);
        QVERIFY(!store.damageNotice().isEmpty());
        store.clearDamageNotice();
        store.clearDamageNotice();
        QVERIFY(store.damageNotice().isEmpty());
        QCOMPARE(changed.size(), 1);
    }

    // --- saving ---

    // Qt's reader keeps its format error after the file is mended and saved.
    void successfulSaveLogsNoFailure() {
        // The unclosed header makes the first read fail in format. If that old error were taken
        // for the result of a save, both saves below would be logged as failures.
        writeFile(iniPath(), "[General\nrefreshInterval=60\n");
        const LogCapture log;
        {
            SettingsStore store(iniPath(), m_clock);
            store.setPreferredBrowser(QStringLiteral("Brave"));
            store.setRefreshInterval(30);
        }
        QVERIFY2(log.lines(QStringLiteral("Could not save")).isEmpty(),
                 qPrintable(log.texts().join(QLatin1Char('\n'))));
        SettingsStore reread(iniPath(), m_clock);
        QCOMPARE(reread.preferredBrowser(), QStringLiteral("Brave"));
        QCOMPARE(reread.refreshInterval(), 30);
    }

    void failedSaveIsLogged() {
        // A plain file where the folder should be: no save can succeed, whoever runs the test.
        writeFile(inFolder(QStringLiteral("blocker")), "x");
        const QString path = inFolder(QStringLiteral("blocker/quillmere.conf"));
        const LogCapture log;
        SettingsStore store(path, m_clock);
        // One plain value and one document, so two failures are expected in the log. The two kinds
        // of save must each report their own.
        store.setPreferredBrowser(QStringLiteral("Brave"));
        store.setDocument(keys::watchlist, "[]");
        QCOMPARE(log.lines(QStringLiteral("com.quillmere.settings: Could not save")).size(), 2);
    }

    // With no room on the disk the old file stays whole, nothing is left beside it, and the
    // settings screen hears of it once however often the save is tried again.
    void fullDiskKeepsTheOldDocument() {
        const QString path = inFolder(QStringLiteral("watchlist.json"));
        const QByteArray old = encodeWatchlistItemList(watchedItems(3));
        writeFile(path, old);
        const QByteArray larger = encodeWatchlistItemList(watchedItems(40));
        // Makes sure the new list cannot fit under the limit set below, which is exactly the size
        // of the old one.
        QVERIFY(larger.size() > 2 * old.size());
        // A limit on file size takes the place of a full disk. The result comes back as optional
        // bytes, so the notice is handed out as UTF-8 and the disk is checked after the call.
        const auto notice = withFileSizeLimit(rlim_t(old.size()), [&] {
            SettingsStore store(iniPath(), m_clock);
            store.setDocument(keys::watchlist, larger);
            // The same save fails a second time, and the notice must still be the single sentence
            // compared below.
            store.setDocument(keys::watchlist, larger);
            return store.damageNotice().toUtf8();
        });
        QVERIFY(notice);
        QCOMPARE(QString::fromUtf8(*notice),
                 QStringLiteral("Could not save your watchlist: the disk is full"));
        QCOMPARE(readFile(path), old);
        // The watchlist is the sole file expected: no half-written temporary file, no damaged
        // copy, and no settings file, as no plain value was set.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("watchlist.json")});
    }

    // The state files (pending alerts, shown notifications) are saved the same way.
    void fullDiskKeepsTheOldFile() {
        const QString path = inFolder(QStringLiteral("state/pending-alerts.json"));
        QVERIFY(privatefiles::writeFile(path, "{\"alerts\":[1,2,3]}"));
        // The old text is 18 bytes and the new one 4096, so a limit of 64 stops the new one
        // partway. Writing in place would have destroyed the old text by then.
        const auto outcome = withFileSizeLimit(64, [&] {
            privatefiles::WriteError error;
            const bool saved = privatefiles::writeFile(path, QByteArray(4096, ' '), &error);
            // Three outcomes are kept apart, so a write that fails for another reason does not
            // pass for a full disk.
            return QByteArray(saved ? "saved" : error.diskFull ? "full" : "failed");
        });
        QCOMPARE(outcome, std::optional(QByteArray("full")));
        QCOMPARE(readFile(path), QByteArray("{\"alerts\":[1,2,3]}"));
        QCOMPARE(QDir(inFolder(QStringLiteral("state"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("pending-alerts.json")});
    }

    // The plain values' file too: a save that does not fit leaves the old one whole, says so
    // once, and a later save that fits still goes through.
    void fullDiskKeepsTheSettingsFile() {
        writeFile(iniPath(), goodSettings);
        const QString longName = QStringLiteral("Browser ") + QString(4000, QLatin1Char('x'));
        // The limit is 98 + 16 = 114 bytes. The name of 4008 characters cannot fit, but with Brave
        // and 120 in place of Firefox and 60 the text is about 97 bytes and does.
        const auto outcome = withFileSizeLimit(rlim_t(goodSettings.size() + 16), [&] {
            SettingsStore store(iniPath(), m_clock);
            store.setPreferredBrowser(longName);
            // Fails as well, since the long name is still among the values to be saved. The 120
            // must not be forgotten: it reaches the disk with the later save that fits.
            store.setRefreshInterval(120);
            // Taken before the save that succeeds, so the notice is read while the failure still
            // stands.
            const QByteArray notice = store.damageNotice().toUtf8();
            store.setPreferredBrowser(QStringLiteral("Brave"));
            return notice + '|' + store.preferredBrowser().toUtf8();
        });
        QVERIFY(outcome);
        QCOMPARE(QString::fromUtf8(*outcome),
                 QStringLiteral("Could not save your settings: the disk is full|Brave"));
        SettingsStore reread(iniPath(), m_clock);
        QCOMPARE(reread.preferredBrowser(), QStringLiteral("Brave"));
        QCOMPARE(reread.refreshInterval(), 120);
        QCOMPARE(reread.appearanceMode(), QStringLiteral("Dark"));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would be
        // noticed.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("quillmere.conf")});
    }

    // Nothing fits: the file stays exactly as it was.
    void fullDiskLeavesTheSettingsFileAsItWas() {
        writeFile(iniPath(), goodSettings);
        // With a limit of 0 not one byte can be written, so even a text shorter than the old one
        // must fail without first emptying the file.
        const auto outcome = withFileSizeLimit(0, [&] {
            SettingsStore store(iniPath(), m_clock);
            store.setPreferredBrowser(QStringLiteral("Brave"));
            store.setRefreshInterval(120);
            return store.damageNotice().toUtf8();
        });
        QVERIFY(outcome);
        QCOMPARE(readFile(iniPath()), goodSettings);
        QCOMPARE(QString::fromUtf8(*outcome),
                 QStringLiteral("Could not save your settings: the disk is full"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("quillmere.conf")});
    }

    // A settings file that cannot be read gives defaults for this run, says so once, and is never
    // saved over: it may hold everything the user set.
    void unreadableFileIsLeftAlone_data() {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("why");
        QTest::newRow("a folder in its place") << true << QStringLiteral("it is a folder");
        QTest::newRow("no permission to read") << false << QStringLiteral("Permission denied");
    }

    void unreadableFileIsLeftAlone() {
        QFETCH(bool, folder);
        QFETCH(QString, why);
        if (folder) {
            // Creating the parent folders of this path turns quillmere.conf itself into a folder.
            // The file inside shows later that its contents were not touched.
            writeFile(iniPath() + QStringLiteral("/inside"), goodSettings);
        } else {
            writeFile(iniPath(), goodSettings);
            QVERIFY(QFile::setPermissions(iniPath(), {}));
        }
        // Permission bits do not hold back root, so the row without read permission means
        // something only where the body runs bound by them.
        const auto outcome = boundByPermissions([&] {
            const LogCapture log;
            SettingsStore store(iniPath(), m_clock);
            const bool defaults = store.refreshInterval() == defaultRefreshInterval &&
                                  store.preferredBrowser() == toString(PreferredBrowser::system);
            store.setPreferredBrowser(QStringLiteral("Brave"));
            store.setRefreshInterval(120);
            // Removing the key is one more change that would normally rewrite the settings file,
            // so it has to hold back here too.
            store.removePlainApiKey();
            // The watchlist has its own file, which is not affected by the unreadable one. This
            // save goes through, which is why watchlist.json is expected at the end.
            store.setDocument(keys::watchlist, "[]");
            // Six answers are joined into one line, as the call hands back bytes: the notice,
            // whether the defaults were read, the browser, the interval, and the counts of read
            // and save failures logged.
            return QStringList{
                store.damageNotice(),
                QString::number(defaults),
                store.preferredBrowser(),
                QString::number(store.refreshInterval()),
                QString::number(log.lines(QStringLiteral("Could not read the settings")).size()),
                QString::number(log.lines(QStringLiteral("Could not save")).size())}
                .join(QLatin1Char('|'))
                .toUtf8();
        });
        QVERIFY(outcome);
        const QString notice = QStringLiteral("Could not read your settings file ") + iniPath() +
                               QStringLiteral(": ") + why +
                               QStringLiteral(". It is left as it is, and changes last until "
                                              "Quillmere quits.");
        // The values hold for the run, nothing failed to save, and the log said it once.
        QCOMPARE(QString::fromUtf8(*outcome),
                 QStringList({notice, QStringLiteral("1"), QStringLiteral("Brave"),
                              QStringLiteral("120"), QStringLiteral("1"), QStringLiteral("0")})
                     .join(QLatin1Char('|')));
        if (folder) {
            // Still a folder: the store neither replaced it nor moved it out of the way.
            QVERIFY(QFileInfo(iniPath()).isDir());
            QCOMPARE(readFile(iniPath() + QStringLiteral("/inside")), goodSettings);
        } else {
            // The "User" bits say what this process may do, and root may do anything.
            constexpr QFile::Permissions userBits =
                QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
            QCOMPARE(QFile::permissions(iniPath()) & ~userBits, QFile::Permissions());
            QCOMPARE(readFile(iniPath()), goodSettings);
        }
        // Nothing was kept aside or left behind beside it.
        QCOMPARE(
            QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("quillmere.conf"), QStringLiteral("watchlist.json")}));
    }

    // A file emptied by an earlier fault holds nothing to keep: no empty copy replaces a real one.
    void emptyDocumentIsNotCopied() {
        const QString path = inFolder(QStringLiteral("watchlist.json"));
        // The decoder is given nothing it can read, as with real damage, but an empty copy would
        // take up one of the few places kept for useful ones.
        writeFile(path, QByteArray());
        SettingsStore store(iniPath(), m_clock);
        QVERIFY(
            store.loadOrDefault(keys::watchlist, decodeWatchlistItemList, QList<WatchlistItem>())
                .isEmpty());
        QVERIFY(QDir(m_dir->path()).entryList({QStringLiteral("*.damaged*")}).isEmpty());
        QVERIFY(store.damageNotice().isEmpty());
    }

    // --- private files ---

    void existingFilesAreTightenedAtStart() {
        writeFile(iniPath(), goodSettings);
        writeFile(rulesFile(), customRules());
        QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                             QFile::ReadOther);
        QFile::setPermissions(rulesFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                               QFile::WriteOther);
        // The folder is opened to others as well, because tight files in a readable folder would
        // still show their names.
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ExeOwner | QFile::ReadOther |
                                                 QFile::ExeOther);
        SettingsStore store(iniPath(), m_clock);
        // No value has been set by now, so opening the store is enough to tighten what is already
        // there.
        QVERIFY(isPrivate(m_dir->path()));
        QVERIFY(isPrivate(iniPath()));
        QVERIFY(isPrivate(rulesFile()));
        // Tightening must leave the owner able to read, so the stored value still comes through.
        QCOMPARE(store.appearanceMode(), QStringLiteral("Dark"));
    }

    void newFoldersAndFilesArePrivate() {
        // Neither this folder nor the one inside it exists yet, so the store has to create both
        // levels, and the outer one must be private too.
        const QString base = inFolder(QStringLiteral("config"));
        const QString path = base + QStringLiteral("/quillmere/quillmere.conf");
        {
            SettingsStore store(path, m_clock);
            store.setRefreshInterval(60);
            store.setDocument(keys::watchlist, "[]");
        }
        for (const QString &each : {base, base + QStringLiteral("/quillmere"), path,
                                    base + QStringLiteral("/quillmere/watchlist.json")}) {
            // Existence comes first, because the permission check alone does not prove that the
            // path was created.
            QVERIFY2(QFileInfo::exists(each), qPrintable(each));
            QVERIFY2(isPrivate(each), qPrintable(each));
        }
    }

    void privateFolderForOthersToUse() {
        const QString nested = inFolder(QStringLiteral("state/quillmere"));
        // Calls the helper without a store, since other parts keep their state files in folders of
        // this kind. One call has to make both missing levels private.
        QVERIFY(privatefiles::ensureFolder(nested));
        QVERIFY(isPrivate(inFolder(QStringLiteral("state"))));
        QVERIFY(isPrivate(nested));
        QVERIFY(privatefiles::writeFile(nested + QStringLiteral("/pending.json"), "{}"));
        QVERIFY(isPrivate(nested + QStringLiteral("/pending.json")));
        QCOMPARE(readFile(nested + QStringLiteral("/pending.json")), QByteArray("{}"));
        // A file where the folder should be cannot become one.
        QVERIFY(!privatefiles::ensureFolder(nested + QStringLiteral("/pending.json/sub")));
    }
};

// Runs with a QCoreApplication and no display. The moc include after it is needed because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
