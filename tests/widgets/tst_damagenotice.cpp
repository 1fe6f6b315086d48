// A damaged settings file is mentioned on the settings screen the first time it appears.
#include "core/settings/settingsstore.h"
#include "support/appstateharness.h"
#include "ui/screens/settingsscreen.h"
#include "ui/widgets/themedlabel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace quillmere;

class TestDamageNotice final : public QObject {
    Q_OBJECT

private:
    static void writeFile(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private Q_SLOTS:
    void shownOnceAfterDamage_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("copyPattern");
        QTest::newRow("settings file") << QStringLiteral("quillmere.conf")
                                       << QByteArray("[General]\npreferredBrowser=\"Firefox\n")
                                       << QStringLiteral("quillmere.conf.damaged-*");
        QTest::newRow("rule list")
            << QStringLiteral("notification-rules.json") << QByteArray("[{\"id\": \"x\"")
            << QStringLiteral("notification-rules.json.damaged-*");
    }

    void shownOnceAfterDamage() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, copyPattern);
        AppStateHarness h;
        writeFile(h.dir.filePath(fileName), bytes);
        h.makeState();
        const QStringList copies = QDir(h.dir.path()).entryList({copyPattern});
        QCOMPARE(copies.size(), 1);

        SettingsScreen screen(h.screenContext(), *h.apiKeys, QString());
        screen.resize(320, 1400);
        screen.show();
        auto *notice = screen.findChild<ThemedLabel *>(QStringLiteral("damageNoticeLabel"));
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(),
                 QStringLiteral("Your settings file was damaged; a copy was kept at ") +
                     QDir::toNativeSeparators(h.dir.filePath(copies.first())));

        screen.hide();
        screen.show();
        QVERIFY(!notice->isVisible());
    }

    void absentWithoutDamage() {
        AppStateHarness h;
        h.makeState();
        SettingsScreen screen(h.screenContext(), *h.apiKeys, QString());
        screen.show();
        auto *notice = screen.findChild<ThemedLabel *>(QStringLiteral("damageNoticeLabel"));
        QVERIFY(notice);
        QVERIFY(!notice->isVisible());
    }
};

QTEST_MAIN(TestDamageNotice)
#include "tst_damagenotice.moc"
