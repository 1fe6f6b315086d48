#include "platform/sound/canberrasoundplayer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace quillmere;

// Plays into whatever ALSA's default device is; the test environment makes that a null device.
class TestSound : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // First: it looks at what the process has loaded so far.
    void libraryOpenedByTheFirstSoundThatPlays();
    void mapsToThemeEvents_data();
    void mapsToThemeEvents();
    void playsEveryChoice_data();
    void playsEveryChoice();
    void missingThemeSoundRingsBell();
    void storedNamesOutsideTableGiveNoSound_data();
    void storedNamesOutsideTableGiveNoSound();
    void failureIsReportedOnce();
};

namespace {

bool canberraMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcanberra.so");
}

} // namespace

void TestSound::libraryOpenedByTheFirstSoundThatPlays() {
    QVERIFY(!canberraMapped());
    CanberraSoundPlayer player;
    QCOMPARE(player.playSound(NotificationSound::None), std::nullopt);
    QVERIFY(!player.isLoaded());
    QVERIFY(!canberraMapped());

    QCOMPARE(player.playSound(NotificationSound::defaultSound),
             std::optional(CanberraSoundPlayer::Outcome::played));
    QVERIFY(player.isLoaded());
    QVERIFY(canberraMapped());
    // Later sounds reuse what the first one opened.
    QCOMPARE(player.playSound(NotificationSound::Glass),
             std::optional(CanberraSoundPlayer::Outcome::played));
}

void TestSound::mapsToThemeEvents_data() {
    QTest::addColumn<NotificationSound>("sound");
    QTest::addColumn<QString>("eventId");
    QTest::newRow("default") << NotificationSound::defaultSound << QStringLiteral("bell");
    QTest::newRow("Ping") << NotificationSound::Ping << QStringLiteral("message");
    QTest::newRow("Glass") << NotificationSound::Glass << QStringLiteral("complete");
    QTest::newRow("Hero") << NotificationSound::Hero << QStringLiteral("service-login");
    QTest::newRow("Pop") << NotificationSound::Pop << QStringLiteral("audio-volume-change");
    QTest::newRow("Submarine") << NotificationSound::Submarine << QStringLiteral("dialog-warning");
}

void TestSound::mapsToThemeEvents() {
    QFETCH(NotificationSound, sound);
    QFETCH(QString, eventId);
    QCOMPARE(CanberraSoundPlayer::eventIdForSound(sound), std::optional<QString>(eventId));
    // Every choice must be a sound the stock theme really has, or it would only ever beep.
    QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/share/sounds/freedesktop/stereo/") + eventId +
                               QStringLiteral(".oga")),
             qPrintable(eventId));
}

void TestSound::playsEveryChoice_data() {
    QTest::addColumn<NotificationSound>("sound");
    for (NotificationSound sound : allNotificationSounds) {
        if (sound != NotificationSound::None)
            QTest::newRow(qPrintable(toString(sound))) << sound;
    }
}

void TestSound::playsEveryChoice() {
    QFETCH(NotificationSound, sound);
    CanberraSoundPlayer player;
    QCOMPARE(player.playSound(sound), std::optional(CanberraSoundPlayer::Outcome::played));
}

void TestSound::missingThemeSoundRingsBell() {
    CanberraSoundPlayer player;
    QCOMPARE(player.playEventId(QStringLiteral("quillmere-no-such-sound")),
             CanberraSoundPlayer::Outcome::playedBell);
    QCOMPARE(player.playSound(NotificationSound::None), std::nullopt);
}

void TestSound::storedNamesOutsideTableGiveNoSound_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("lower case") << QStringLiteral("ping");
    QTest::newRow("upper case") << QStringLiteral("NONE");
    QTest::newRow("other system name") << QStringLiteral("Basso");
    QTest::newRow("empty") << QString();
    QTest::newRow("padded") << QStringLiteral(" Glass");
}

void TestSound::storedNamesOutsideTableGiveNoSound() {
    // A rule's stored name that matches nothing means no extra sound at all, not a beep.
    QFETCH(QString, stored);
    QCOMPARE(notificationSoundFromString(stored), std::nullopt);
}

void TestSound::failureIsReportedOnce() {
    CanberraSoundPlayer player("quillmere-no-such-driver");
    const QRegularExpression line(QStringLiteral("^Cannot play sounds"));
    QTest::ignoreMessage(QtWarningMsg, line);
    QCOMPARE(player.playEventId(QStringLiteral("bell")), CanberraSoundPlayer::Outcome::failed);
    QTest::failOnWarning(line);
    QCOMPARE(player.playSound(NotificationSound::Glass),
             std::optional(CanberraSoundPlayer::Outcome::failed));
}

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
