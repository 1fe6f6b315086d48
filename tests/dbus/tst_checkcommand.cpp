// `quillmere --check --json` as a user runs it: the real binary, its own settings folder, the
// session's keyring, and a loopback server standing in for the game API.
#include "core/util/buildinfo.h"
#include "support/fixtures.h"
#include "support/loopbackserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmere;

namespace {

// v1 merges every selection of one request into one flat object.
QByteArray mergedUserReply() {
    // QJsonObject::insert() replaces an existing key, so where two fixtures share a member the one
    // listed later wins. Reordering the list can therefore change the values the tests below
    // compare.
    QJsonObject merged;
    for (const char *name :
         {"user-combined-okay.json", "user-battlestats.json", "user-messages-100.json",
          "user-attacks-100.json", "user-events-new-keys.json"}) {
        // A fixture that fails to parse yields an empty object and adds nothing here; it shows up
        // only later, as a missing member in a test.
        const QJsonObject part =
            QJsonDocument::fromJson(loadFixture(QString::fromLatin1(name))).object();
        for (auto it = part.begin(); it != part.end(); ++it)
            merged.insert(it.key(), it.value());
    }
    return QJsonDocument(merged).toJson(QJsonDocument::Compact);
}

// runCheck() fills this by position, so the members must keep this order: exit code, standard
// output, standard error.
struct CheckRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

// Each test starts the built binary through runCheck() and judges it by exit code and output
// alone. The settings folder lasts for the whole class, so a key written by one test is still
// there for the next; a test that depends on a key writes it first. Only the server is reset
// between tests.
class TestCheckCommand : public QObject {
    Q_OBJECT

private:
    // Runs the binary once to its end and collects what it printed. The child gets the test's own
    // environment, then `extra`, then the fixed values below, so `extra` can add a variable but
    // cannot redirect the settings folder or the API address.
    CheckRun runCheck(const QStringList &arguments, const QProcessEnvironment &extra = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : extra.keys())
            env.insert(name, extra.value(name));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        env.insert(QStringLiteral("QUILLMERE_API_BASE"), m_server.baseUrl().toString());
        // The .invalid domain is reserved and never resolves, so a site link followed by mistake
        // reaches no real host.
        env.insert(QStringLiteral("QUILLMERE_SITE_BASE"), QStringLiteral("https://game.invalid/"));
        // Without these three the child finds no display even when the tests run on a desktop.
        // noDisplayEndsWithAMessage() depends on it, and an inherited platform choice cannot
        // change the outcome.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        // The spy has to exist before start(), or a child that ends quickly could finish unseen
        // and the wait would run its full 30 seconds.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(QStringLiteral(QUILLMERE_BINARY), arguments);
        // The loopback server lives on this thread, so wait by spinning the event loop.
        if (!finished.wait(30000))
            process.kill();
        return {process.exitCode(), process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

    // Stores the key as readable text in the file the child will look up under XDG_CONFIG_HOME.
    // The QSettings object writes its changes out when it is destroyed at the end of this
    // function, so the file is complete before runCheck() starts the child.
    void writePlainKey(const QString &key) {
        QSettings settings(m_config.filePath(QStringLiteral("quillmere/quillmere.conf")),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("apiKey"), key);
    }

    QTemporaryDir m_config;
    LoopbackServer m_server;

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. Clearing the routes drops
    // a failure reply set by an earlier test, and clearing the requests lets a test assert that
    // its own run sent none.
    void init() {
        m_server.clearRoutes();
        m_server.clearRequests();
        m_server.setReply(QStringLiteral("user/"), LoopbackReply::json(mergedUserReply()));
        m_server.setReply(QStringLiteral("faction/"),
                          LoopbackReply::fixture(QStringLiteral("faction-basic.json")));
    }

    void jsonSummaryOfAGoodReply() {
        writePlainKey(QStringLiteral("TESTKEYCHECK0001"));
        const CheckRun run = runCheck({QStringLiteral("--check"), QStringLiteral("--json")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // The key must not appear on either stream, since the output may end up in logs or
        // scripts.
        QVERIFY(!run.out.contains("TESTKEYCHECK0001"));
        QVERIFY(!run.err.contains("TESTKEYCHECK0001"));
        // Standard output has to be one JSON document and nothing else: a stray line before or
        // after it makes parsing fail, the object comes back empty, and the next check prints the
        // raw text.
        const QJsonObject o = QJsonDocument::fromJson(run.out).object();
        QVERIFY2(!o.isEmpty(), run.out.constData());

        // isNull() is false for a member that is absent, so this demands an explicit null.
        QVERIFY(o.value(QStringLiteral("error")).isNull());
        // The status record's members, under its names, and the check's own beside them.
        for (const char *member :
             {"name", "playerId", "bars", "cooldowns", "travel", "status", "chain",
              "unreadMessages", "lastUpdated", "error", "apiRequestsLastMinute", "money",
              "battleStats", "recentAttacks", "faction", "keyNotice"})
            QVERIFY2(o.contains(QLatin1String(member)), member);
        for (const char *other : {"errorMsg", "unreadMessagesCount", "menuBar"})
            QVERIFY2(!o.contains(QLatin1String(other)), other);
        QCOMPARE(o.value(QStringLiteral("name")).toString(), QStringLiteral("microdust"));
        QCOMPARE(o.value(QStringLiteral("playerId")).toInteger(), 2587304);
        const QJsonObject energy =
            o.value(QStringLiteral("bars")).toObject().value(QStringLiteral("energy")).toObject();
        QCOMPARE(energy.value(QStringLiteral("current")).toInteger(), 125);
        QCOMPARE(energy.value(QStringLiteral("maximum")).toInteger(), 150);
        QCOMPARE(o.value(QStringLiteral("cooldowns"))
                     .toObject()
                     .value(QStringLiteral("drug"))
                     .toInteger(),
                 12120);
        const QJsonObject travel = o.value(QStringLiteral("travel")).toObject();
        QCOMPARE(travel.value(QStringLiteral("destination")).toString(), QStringLiteral("Torn"));
        QCOMPARE(travel.value(QStringLiteral("secondsLeft")).toInteger(), 0);
        const QJsonObject status = o.value(QStringLiteral("status")).toObject();
        QCOMPARE(status.value(QStringLiteral("state")).toString(), QStringLiteral("Okay"));
        // Only the type is checked: any number passes, while null or a missing member fails.
        QVERIFY(status.value(QStringLiteral("secondsLeft")).isDouble());
        QVERIFY(
            o.value(QStringLiteral("chain")).toObject().contains(QStringLiteral("secondsLeft")));
        QVERIFY(o.value(QStringLiteral("unreadMessages")).isDouble());

        const QJsonObject money = o.value(QStringLiteral("money")).toObject();
        QCOMPARE(money.value(QStringLiteral("cash")).toInteger(), 4421187);
        const QJsonObject stats = o.value(QStringLiteral("battleStats")).toObject();
        QCOMPARE(stats.value(QStringLiteral("total")).toInteger(), 10);
        const QJsonArray attacks = o.value(QStringLiteral("recentAttacks")).toArray();
        // This also guards the first() call below, which needs a non-empty array; a failed QVERIFY
        // leaves the function at once.
        QVERIFY(attacks.size() > 50);
        QVERIFY(attacks.first().toObject().contains(QStringLiteral("wasAttacker")));

        // The faction comes from the "faction/" route rather than the merged user reply, so these
        // values show that the check waits for that second answer too.
        const QJsonObject faction = o.value(QStringLiteral("faction")).toObject();
        QCOMPARE(faction.value(QStringLiteral("name")).toString(), QStringLiteral("Faction"));
        QCOMPARE(faction.value(QStringLiteral("factionId")).toInteger(), 1);
        const QJsonObject chain = faction.value(QStringLiteral("chain")).toObject();
        for (const char *member : {"current", "maximum", "secondsLeft", "cooldownSecondsLeft"})
            QVERIFY2(chain.contains(QLatin1String(member)), member);
    }

    // The plain check prints the status summary, never an internal symbol name.
    void textSummaryOfAGoodReply() {
        writePlainKey(QStringLiteral("TESTKEYCHECK0001"));
        const CheckRun run = runCheck({QStringLiteral("--check")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(run.out.startsWith("microdust [2587304]\n"), run.out.constData());
        // The leading newline ties the match to the start of a line; the end is left open because
        // more may follow the numbers.
        QVERIFY2(run.out.contains("\nEnergy: 125/150"), run.out.constData());
        QVERIFY2(run.out.contains("\nFaction: Faction\n"), run.out.constData());
        QVERIFY2(!run.out.contains("Menu bar") && !run.out.contains("bolt"), run.out.constData());
    }

    void failureExitsOneWithTheError() {
        writePlainKey(QStringLiteral("TESTKEYCHECK0001"));
        // Replaces the good user reply for this test only; init() restores it before the next one.
        m_server.setReply(QStringLiteral("user/"), LoopbackReply::json("{}", 502));
        const CheckRun run = runCheck({QStringLiteral("--check"), QStringLiteral("--json")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("HTTP Error: 502"), run.err.constData());
        // A failed check still prints its JSON, with the error filled in and the account's members
        // present as null, so a script can parse either outcome.
        const QJsonObject o = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(o.value(QStringLiteral("error")).toString(), QStringLiteral("HTTP Error: 502"));
        QVERIFY(o.value(QStringLiteral("name")).isNull());
        QVERIFY(o.value(QStringLiteral("unreadMessages")).isNull());
    }

    // With no keyring on the bus the key stays in the settings file, and the check says so.
    void keyNoticeWhenNoKeyringTakesTheKey_data() {
        QTest::addColumn<bool>("keyringReachable");
        QTest::addColumn<QString>("notice");
        QTest::newRow("keyring") << true << QString();
        QTest::newRow("no keyring")
            << false
            << QStringLiteral("No keyring is available, so your API key stays in the settings "
                              "file until a keyring can hold it.");
    }

    void keyNoticeWhenNoKeyringTakesTheKey() {
        QFETCH(bool, keyringReachable);
        QFETCH(QString, notice);
        writePlainKey(QStringLiteral("TESTKEYCHECK0002"));
        QProcessEnvironment extra;
        if (!keyringReachable) {
            // Nothing listens at this path in the temporary folder, so the child cannot connect to
            // a session bus and finds no keyring there.
            extra.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                         QStringLiteral("unix:path=") +
                             m_config.filePath(QStringLiteral("no-bus")));
        }
        const CheckRun json =
            runCheck({QStringLiteral("--check"), QStringLiteral("--json")}, extra);
        // A missing keyring is only a notice: the check still succeeds and still reads the key
        // from the file.
        QVERIFY2(json.exitCode == 0, json.err.constData());
        const QJsonObject o = QJsonDocument::fromJson(json.out).object();
        QVERIFY2(o.contains(QStringLiteral("keyNotice")), json.out.constData());
        // An empty expected notice stands for JSON null, not for an empty string.
        if (notice.isEmpty())
            QVERIFY(o.value(QStringLiteral("keyNotice")).isNull());
        else
            QCOMPARE(o.value(QStringLiteral("keyNotice")).toString(), notice);
        QCOMPARE(o.value(QStringLiteral("name")).toString(), QStringLiteral("microdust"));

        if (!keyringReachable) {
            // This second run with the same file and bus must show the notice again, now in the
            // text form, so it is not something told only once.
            const CheckRun text = runCheck({QStringLiteral("--check")}, extra);
            QVERIFY2(text.out.contains("Key: " + notice.toUtf8()), text.out.constData());
            QVERIFY(!text.out.contains("TESTKEYCHECK0002"));
        }
    }

    void helpAndVersion() {
        const CheckRun help = runCheck({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains("--check"));
        const CheckRun version = runCheck({QStringLiteral("--version")});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.contains(QUILLMERE_VERSION));
    }

    // A typo fails in a script instead of starting the app (or showing the running one).
    void unknownOptionsExitTwo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("typed");
        // `typed` is the option as the error message should repeat it, which can differ from the
        // argument passed.
        const auto row = [](const char *name, QStringList arguments, const char *typed) {
            QTest::newRow(name) << arguments << QString::fromLatin1(typed);
        };
        row("alone", {QStringLiteral("--bogus-option")}, "--bogus-option");
        row("status misspelt", {QStringLiteral("--stauts")}, "--stauts");
        row("check misspelt", {QStringLiteral("--chek"), QStringLiteral("--json")}, "--chek");
        row("beside check", {QStringLiteral("--check"), QStringLiteral("--jsno")}, "--jsno");
        row("beside status", {QStringLiteral("--status"), QStringLiteral("--way-bar")},
            "--way-bar");
        // Only the name is reported: "--theme=dark" is expected back as "--theme".
        row("with a value", {QStringLiteral("--demo"), QStringLiteral("--theme=dark")}, "--theme");
        // A single dash does not split the word into letters; "-stauts" is reported whole, not as
        // "-s".
        row("one dash", {QStringLiteral("-stauts")}, "-stauts");
        row("letter", {QStringLiteral("-x")}, "-x");
        row("after a good one", {QStringLiteral("--verbose"), QStringLiteral("--verbos")},
            "--verbos");
    }

    void unknownOptionsExitTwo() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, typed);
        const CheckRun run = runCheck(arguments);
        // Exit code 2 sets a mistyped command apart from a check that failed, which exits with 1.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        // Without trimmed() the final newline would add an empty third element and the count of
        // two would not hold.
        const QList<QByteArray> lines = run.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(QString::fromUtf8(lines.at(0)),
                 QStringLiteral("quillmere: unknown option '%1'").arg(typed));
        QVERIFY2(lines.at(1).startsWith("Usage: quillmere [--check"), lines.at(1).constData());
        // Nothing was asked of the game.
        QVERIFY(m_server.requests().isEmpty());
    }

    // What Qt's application object reads for itself (the session manager's -session, -platform)
    // is no typo.
    void qtOwnOptionsAreAccepted_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("session") << QStringList{QStringLiteral("-session"),
                                                QStringLiteral("10d3a2b1c")};
        QTest::newRow("platform") << QStringList{QStringLiteral("-platform"),
                                                 QStringLiteral("offscreen")};
        QTest::newRow("two dashes")
            << QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen")};
        QTest::newRow("style with =") << QStringList{QStringLiteral("-style=Fusion")};
        QTest::newRow("reverse") << QStringList{QStringLiteral("-reverse")};
        QTest::newRow("display") << QStringList{QStringLiteral("-display"), QStringLiteral(":9")};
    }

    void qtOwnOptionsAreAccepted() {
        QFETCH(QStringList, arguments);
        // Appending --version makes the run end by itself. It also shows that a separate value,
        // such as the one after -session, is consumed with its option instead of stopping the
        // parser.
        const CheckRun run = runCheck(arguments + QStringList{QStringLiteral("--version")});
        QCOMPARE(run.exitCode, 0);
        // Even a warning on standard error fails the row.
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QVERIFY(run.out.contains(QUILLMERE_VERSION));
    }

    void noDisplayEndsWithAMessage() {
        // With no arguments the binary tries to open its window, and runCheck() has removed the
        // display variables, so it must give up with a message.
        const CheckRun run = runCheck({});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("no graphical session"), run.err.constData());
    }
};

// The test process needs an event loop for QProcess and the loopback server but no display, so it
// runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestCheckCommand)
#include "tst_checkcommand.moc"
