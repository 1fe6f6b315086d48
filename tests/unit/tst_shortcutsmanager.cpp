// The quick links: loaded once from the stored document, replaced by the defaults only when the
// document is missing or unreadable.
#include "core/settings/settingsstore.h"
#include "core/state/shortcutsmanager.h"
#include "support/recordingservices.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quillmere;

namespace {
const TornSite site(QUrl(QStringLiteral("https://game.invalid/")));

QByteArray link(const QString &id,
                const QString &modifiers = QStringLiteral(R"(,"modifiers":["command"])")) {
    return QStringLiteral(R"({"id":"%1","name":"N%1","url":"https://game.invalid/%1.php",)"
                          R"("keyEquivalent":"x"%2})")
        .arg(id, modifiers)
        .toUtf8();
}
} // namespace

class TestShortcutsManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loading_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("rewritten");
        const QStringList defaults{QStringLiteral("home"),     QStringLiteral("items"),
                                   QStringLiteral("gym"),      QStringLiteral("crimes"),
                                   QStringLiteral("mission"),  QStringLiteral("travel"),
                                   QStringLiteral("hospital"), QStringLiteral("faction")};
        QTest::newRow("first start") << QByteArray() << defaults << true;
        QTest::newRow("three stored links")
            << ("[" + link(QStringLiteral("a")) + "," + link(QStringLiteral("b")) + "," +
                link(QStringLiteral("c")) + "]")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << false;
        QTest::newRow("one link lacks modifiers")
            << ("[" + link(QStringLiteral("a")) + "," + link(QStringLiteral("b"), QString()) + "]")
            << defaults << true;
        QTest::newRow("not json") << QByteArray("[{") << defaults << true;
        QTest::newRow("empty list") << QByteArray("[]") << QStringList{} << false;
    }

    void loading() {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, ids);
        QFETCH(bool, rewritten);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("q.conf")));
        if (!stored.isEmpty())
            settings.setDocument(keys::customShortcuts, stored);
        CapturingUrlOpener opener;
        ShortcutsManager manager(settings, opener, site);
        QStringList loaded;
        for (const auto &shortcut : manager.shortcuts())
            loaded.append(shortcut.id);
        QCOMPARE(loaded, ids);
        const QByteArray after = settings.document(keys::customShortcuts).value_or(QByteArray());
        QCOMPARE(after != stored, rewritten);
        if (rewritten) {
            const auto decoded = decodeKeyboardShortcutList(after);
            QVERIFY(decoded.has_value());
            QCOMPARE(decoded->size(), 8);
            QCOMPARE(decoded->first().url, site.root());
        }
    }

    void openingAddresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opened");
        QTest::newRow("page") << QStringLiteral("https://game.invalid/gym.php") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("no scheme") << QStringLiteral("gym.php") << false;
        QTest::newRow("not a url") << QStringLiteral("http://exa mple/") << false;
    }

    void openingAddresses() {
        QFETCH(QString, text);
        QFETCH(bool, opened);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("q.conf")));
        CapturingUrlOpener opener;
        ShortcutsManager manager(settings, opener, site);
        manager.openURL(text);
        QCOMPARE(opener.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(opener.opened.first(), QUrl(text));
    }
};

QTEST_GUILESS_MAIN(TestShortcutsManager)
#include "tst_shortcutsmanager.moc"
