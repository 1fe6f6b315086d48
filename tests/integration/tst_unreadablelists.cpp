// A saved list whose file is there but cannot be read may hold everything the user had: it is
// never saved over. Changes last for the run, and the user is told once where it is and why.
#include "core/model/notificationrule.h"
#include "core/settings/settingsstore.h"
#include "core/state/heldalerts.h"
#include "core/state/recentalerts.h"
#include "platform/notify/alertscheduler.h"
#include "platform/notify/deliverednotifications.h"
#include "support/childprocess.h"
#include "support/fakeclock.h"
#include "support/logcapture.h"
#include "support/recordingservices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace quillmere;

namespace {

// 23:30 UTC falls inside the 23:00 to 07:00 quiet hours that heldNotification sets, so a
// notification made at this moment has a reason to wait.
const QDateTime startedAt(QDate(2026, 2, 1), QTime(23, 30), QTimeZone::utc());
// Written before the change and compared byte for byte after it, so even a rewrite with equivalent
// JSON would fail the test.
const QByteArray userData = "{\"kept\": \"everything the user had\"}\n";

// One change the store saves, made on a store over `path`: what it holds afterwards for the run,
// and the notice for its file.
using Change = std::function<QStringList(const QString &path, const QString &folder)>;

// Schedules one alert ten minutes past the fixed clock, so it is still due in the future when the
// pending list is read back.
QStringList pendingAlert(const QString &path, const QString &) {
    const FakeClock clock{startedAt};
    AlertScheduler scheduler(clock, path);
    QString error;
    const bool saved = scheduler.schedule(
        {QStringLiteral("travel"), QStringLiteral("Landing soon"), QStringLiteral("In 2 minutes"),
         NotificationType::travelApproaching, startedAt.addSecs(600)},
        &error);
    QStringList identifiers;
    for (const PendingAlert &alert : scheduler.pending())
        identifiers.append(alert.identifier);
    // A refused schedule puts its error text where the identifiers belong, so the final comparison
    // fails with the reason in view instead of a bare mismatch.
    return {scheduler.storedFile().heldNotice(),
            saved ? identifiers.join(QLatin1Char(',')) : error};
}

// The count comes from the object's own entries after the add: one means that the new notification
// is kept although the file gave nothing.
QStringList shownNotification(const QString &path, const QString &) {
    DeliveredNotifications delivered(path);
    delivered.add({7, QStringLiteral(":1.5"), NotificationType::energy, QStringLiteral("Energy"),
                   QStringLiteral("Full")});
    return {delivered.storedFile().heldNotice(), QString::number(delivered.entries().size())};
}

// Its settings live under the config folder, apart from the list file, so they can't show up when
// the test lists the folder that holds the list.
QStringList heldNotification(const QString &path, const QString &folder) {
    const FakeClock clock{startedAt};
    SettingsStore settings(folder + QStringLiteral("/config/quillmere.conf"), clock);
    settings.setFlag(keys::quietHours, true);
    // Both bounds are minutes since midnight, 1380 and 420. The start is larger than the end, so
    // the range runs over midnight, and 23:30 is minute 1410.
    settings.setNumber(keys::quietHoursStart, 23 * 60);
    settings.setNumber(keys::quietHoursEnd, 7 * 60);
    RecordingNotifier notifier;
    HeldAlerts held(notifier, clock, settings, path, QTimeZone::utc());
    const bool waits =
        held.hold(QStringLiteral("Energy"), QStringLiteral("Full"), NotificationType::energy);
    return {held.storedFile().heldNotice(),
            waits ? QString::number(held.held().size()) : QStringLiteral("not held")};
}

// Records one alert and counts the entries in memory, with the clock stopped so that no time
// passes between the two.
QStringList recentAlert(const QString &path, const QString &) {
    const FakeClock clock{startedAt};
    RecentAlerts recent(clock, path);
    recent.record(QStringLiteral("Energy"), QStringLiteral("Full"), NotificationType::energy,
                  QUrl());
    return {recent.storedFile().heldNotice(), QString::number(recent.entries().size())};
}

// A document of the settings folder, read and then saved as its owner does.
Change settingsDocument(const QString &key) {
    // The key is captured by copy because the returned function runs long after this call, once
    // the data table has handed it to the test.
    return [key](const QString &path, const QString &) {
        const FakeClock clock{startedAt};
        SettingsStore store(QFileInfo(path).absolutePath() + QStringLiteral("/quillmere.conf"),
                            clock);
        // Reading comes first, as the store meets the unreadable file here and the save below must
        // then leave it alone. A document that was read after all would put a word in the result.
        const bool read = store.document(key).has_value();
        store.setDocument(key, "[]");
        return QStringList{store.damageNotice(), read ? QStringLiteral("read") : QString()};
    };
}

// The notification rules start from defaults that are stored at once when the file gives none.
QStringList notificationRules(const QString &path, const QString &) {
    // The settings file path is in the same folder as the list, so a store that wrote its own
    // settings file would also be caught by the folder listing at the end.
    const FakeClock clock{startedAt};
    SettingsStore store(QFileInfo(path).absolutePath() + QStringLiteral("/quillmere.conf"), clock);
    // The comparison with the defaults is returned as a number, 1 when they are in use and 0 when
    // anything else came out of the load.
    const QList<NotificationRule> rules =
        store.loadOrDefault(keys::notificationRules, decodeNotificationRuleList,
                            NotificationRule::defaults(), encodeNotificationRuleList);
    return {store.damageNotice(), QString::number(rules == NotificationRule::defaults())};
}

} // namespace

// Makes the function type known to Qt's metatype system, through which the data table stores a
// Change and QFETCH gets it back.
Q_DECLARE_METATYPE(Change)

class TestUnreadableLists final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Crosses nine kinds of list with two obstacles, which makes 18 rows. A new kind needs one
    // entry in the table: its change, file name, label in the notice and expected result.
    void unreadableFileIsNeverSavedOver_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("holds");
        QTest::addColumn<bool>("folder");
        const struct {
            const char *name;
            Change change;
            const char *fileName;
            const char *label;
            const char *holds;
        } kinds[] = {
            {"pending alerts", pendingAlert, "pending-alerts.json", "pending alerts", "travel"},
            {"shown notifications", shownNotification, "notifications.json", "shown notifications",
             "1"},
            {"held notifications", heldNotification, "held-alerts.json", "held notifications", "1"},
            {"recent alerts", recentAlert, "recent-alerts.json", "recent alerts", "1"},
            {"watchlist", settingsDocument(keys::watchlist), "watchlist.json", "watchlist", ""},
            {"travel alerts", settingsDocument(keys::travelNotificationSettings),
             "travel-alerts.json", "travel alerts", ""},
            {"quick links", settingsDocument(keys::customShortcuts), "quick-links.json",
             "quick links", ""},
            {"feedback answers", settingsDocument(keys::appFeedbackState), "feedback.json",
             "feedback answers", ""},
            {"notification rules", notificationRules, "notification-rules.json",
             "notification rules", "1"},
        };
        for (const auto &kind : kinds) {
            for (const bool folder : {true, false}) {
                // The obstacle is part of the row name, as in "watchlist, no permission to read",
                // so each row can be run and reported by itself.
                QTest::addRow("%s, %s", kind.name,
                              folder ? "a folder in its place" : "no permission to read")
                    << kind.change << QString::fromLatin1(kind.fileName)
                    << QString::fromLatin1(kind.label) << QString::fromLatin1(kind.holds) << folder;
            }
        }
    }

    // Puts user data behind an obstacle, runs the change in a child process and compares its
    // report as one string. Only then does it lift the obstacle and check that the data and the
    // folder are as they were.
    void unreadableFileIsNeverSavedOver() {
        QFETCH(Change, change);
        QFETCH(QString, fileName);
        QFETCH(QString, label);
        QFETCH(QString, holds);
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString lists = dir.filePath(QStringLiteral("lists"));
        const QString path = lists + QLatin1Char('/') + fileName;
        const QString inside = path + QStringLiteral("/inside");
        // In the folder case the list's own path becomes a directory and the data goes into a file
        // within it. Otherwise only the parent is made and the data is the list file itself.
        QVERIFY(QDir().mkpath(folder ? path : lists));
        {
            // The enclosing block closes the file, and so flushes it, before the permissions
            // change and the child looks at it.
            QFile file(folder ? inside : path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(userData), userData.size());
        }
        // Write but no read: the one a save could replace.
        if (!folder)
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));

        // The child can give up root's power to pass over permissions without changing the test
        // process. Its memory is not shared back, so everything to be checked has to travel in the
        // returned bytes.
        const auto outcome = boundByPermissions([&] {
            const LogCapture log;
            QStringList said = change(path, dir.path());
            said.append(QString::number(log.lines(QStringLiteral("Could not read the ")).size()));
            qsizetype failedSaves = 0;
            // Save failures are counted over three wordings, and the expected total of zero means
            // that no save was even tried and refused.
            for (const char *needle : {"Could not save", "Cannot save", "could not be saved"})
                failedSaves += log.lines(QLatin1String(needle)).size();
            said.append(QString::number(failedSaves));
            // The report has four fields: notice, held result, read failures and failed saves. For
            // recent alerts it ends in "|1|1|0".
            return said.join(QLatin1Char('|')).toUtf8();
        });
        // Ends the test here when the child could not be set up or did not exit cleanly, since the
        // outcome is dereferenced below.
        QVERIFY(outcome);
        const QString why =
            folder ? QStringLiteral("it is a folder") : QStringLiteral("Permission denied");
        // The three-argument form fills all the places in one pass, so a percent sign in the path
        // is not taken for another place.
        const QString notice = QStringLiteral("Could not read your %1 file %2: %3. It is left as "
                                              "it is, and changes last until Quillmere quits.")
                                   .arg(label, path, why);
        // Told once, in the log and in the notice; the change holds for the run; no failed save.
        QCOMPARE(QString::fromUtf8(*outcome),
                 QStringList({notice, holds, QStringLiteral("1"), QStringLiteral("0")})
                     .join(QLatin1Char('|')));

        // Gives the owner read access again so that the checks below can open the file. A folder
        // also needs the execute bit, without which nothing inside it can be reached.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                (folder ? QFile::ExeOwner : QFile::Permissions())));
        // Catches a save that replaced the folder with a file, or the other way round.
        QCOMPARE(QFileInfo(path).isDir(), folder);
        QFile kept(folder ? inside : path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), userData);
        // Nothing beside it either: no copy of a file it could not read, no half-written one.
        QCOMPARE(QDir(lists).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{fileName});
    }
};

QTEST_GUILESS_MAIN(TestUnreadableLists)
#include "tst_unreadablelists.moc"
