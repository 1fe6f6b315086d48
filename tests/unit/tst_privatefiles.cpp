// Saves and stores make their own folder private, and no other: not a shared folder such as
// /tmp (run as root, narrowing it once left /tmp at 0700), not one reached through a link, not
// another user's, not a folder the user keeps other things in.
#include "core/history/historyrow.h"
#include "core/settings/settingsstore.h"
#include "core/state/recentalerts.h"
#include "core/util/privatefiles.h"
#include "platform/history/sqlitehistorystore.h"
#include "platform/notify/alertscheduler.h"
#include "platform/notify/deliverednotifications.h"
#include "support/fakeclock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillmere;

namespace {

using Writer = std::function<bool(const QString &folder, FakeClock &clock)>;

mode_t modeOf(const QString &path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

bool exists(const QString &path) {
    return QFileInfo::exists(path);
}

// Each one writes a file into `folder` as the program would, true once the file is there.
QList<std::pair<QString, Writer>> writers() {
    return {
        {QStringLiteral("save"),
         [](const QString &folder, FakeClock &) {
             const QString path = folder + QStringLiteral("/list.json");
             return privatefiles::writeFile(path, "[]") && exists(path);
         }},
        {QStringLiteral("damaged copy"),
         [](const QString &folder, FakeClock &clock) {
             return !privatefiles::keepDamagedCopy(folder + QStringLiteral("/list.json"), "{x",
                                                   clock.now())
                         .isEmpty();
         }},
        {QStringLiteral("history"),
         [](const QString &folder, FakeClock &clock) {
             HistoryRow row;
             row.time = QDateTime::fromSecsSinceEpoch(clock.now().toSecsSinceEpoch(), Qt::UTC);
             SqliteHistoryStore store(folder + QStringLiteral("/history.sqlite"));
             return store.append(row, row.time.addDays(-1)) &&
                    exists(folder + QStringLiteral("/history.sqlite"));
         }},
        {QStringLiteral("settings"),
         [](const QString &folder, FakeClock &clock) {
             SettingsStore store(folder + QStringLiteral("/quillmere.conf"), clock);
             store.setRefreshInterval(60);
             store.setDocument(keys::watchlist, "[]");
             return exists(folder + QStringLiteral("/quillmere.conf")) &&
                    exists(folder + QStringLiteral("/watchlist.json"));
         }},
        {QStringLiteral("pending alerts"),
         [](const QString &folder, FakeClock &clock) {
             AlertScheduler scheduler(clock, folder + QStringLiteral("/pending-alerts.json"));
             QString error;
             return scheduler.schedule({QStringLiteral("a"), QStringLiteral("t"),
                                        QStringLiteral("b"), NotificationType::landed,
                                        clock.now().addSecs(60)},
                                       &error) &&
                    exists(folder + QStringLiteral("/pending-alerts.json"));
         }},
        {QStringLiteral("recent alerts"),
         [](const QString &folder, FakeClock &clock) {
             RecentAlerts recent(clock, folder + QStringLiteral("/recent-alerts.json"));
             recent.record(QStringLiteral("t"), QStringLiteral("b"), NotificationType::energy,
                           QUrl(QStringLiteral("https://game.invalid/")));
             return exists(folder + QStringLiteral("/recent-alerts.json"));
         }},
        {QStringLiteral("shown notifications"),
         [](const QString &folder, FakeClock &) {
             DeliveredNotifications delivered(folder + QStringLiteral("/notifications.json"));
             delivered.add({7, QStringLiteral(":1.5"), NotificationType::energy,
                            QStringLiteral("t"), QStringLiteral("b")});
             return exists(folder + QStringLiteral("/notifications.json"));
         }},
    };
}

} // namespace

class TestPrivateFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void foldersNotOursKeepTheirModes_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("writer");
        const auto all = writers();
        for (const QString &kind :
             {QStringLiteral("shared"), QStringLiteral("link"), QStringLiteral("another user's")}) {
            for (int i = 0; i < all.size(); ++i) {
                // The history opens no path that passes through a link at all.
                if (kind == QStringLiteral("link") && all[i].first == QStringLiteral("history"))
                    continue;
                QTest::addRow("%s, %s", qPrintable(kind), qPrintable(all[i].first)) << kind << i;
            }
        }
        // A store treats its file's folder as its own; a plain save or the history does not.
        for (int i = 0; i < 3; ++i) {
            QTest::addRow("user's folder, %s", qPrintable(all[i].first))
                << QStringLiteral("user's") << i;
        }
    }

    void foldersNotOursKeepTheirModes() {
        QFETCH(QString, kind);
        QFETCH(int, writer);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkdir(folder));
        // Something else's file already there.
        const QString bystander = folder + QStringLiteral("/someone-elses.txt");
        {
            QFile file(bystander);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        QCOMPARE(::chmod(QFile::encodeName(bystander).constData(), 0644), 0);
        mode_t folderMode = 0755;
        QString written = folder;
        if (kind == QStringLiteral("shared")) {
            folderMode = 01777;
        } else if (kind == QStringLiteral("link")) {
            written = dir.filePath(QStringLiteral("quillmere"));
            QVERIFY(QFile::link(folder, written));
        } else if (kind == QStringLiteral("another user's")) {
            if (::geteuid() != 0)
                QSKIP("only root can make a folder that another user owns and we may write in");
            const uid_t nobody = 65534;
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
            QCOMPARE(::chown(QFile::encodeName(bystander).constData(), nobody, nobody), 0);
        }
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), folderMode), 0);

        FakeClock clock;
        QVERIFY(writers().at(writer).second(written, clock));

        QCOMPARE(modeOf(folder), folderMode);
        QCOMPARE(modeOf(bystander), mode_t(0644));
    }
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_privatefiles.moc"
