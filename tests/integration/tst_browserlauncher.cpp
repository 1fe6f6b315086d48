/*
 * Checks how a chosen browser setting and an address turn into a started process or a call to the
 * default handler. init() gives every test and data row a fresh folder tree, a fresh settings file
 * and a PATH that holds only the fake browsers. A test installs a script, stores a setting and
 * opens an address through a launcher whose default handler records into m_defaultOpened. The
 * start itself is either real, with the script logging its arguments for receivedArguments() to
 * read, or replaced by a lambda. PATH is process-wide state, so it is saved before the first test
 * and put back after the last.
 */
#include "platform/browser/browserlauncher.h"

#include "core/settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quillmere;

namespace {

// One call to the recording starter, kept so that a test can check the exact program path and
// argument list without running anything.
struct StartedProcess {
    QString program;
    QStringList arguments;
};

} // namespace

class TestBrowserLauncher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void startsChosenBrowserWithOneArgument_data();
    void startsChosenBrowserWithOneArgument();
    void findsFlatpakExport();
    void fallsBackToDefaultHandler_data();
    void fallsBackToDefaultHandler();
    void browserThatWillNotStartFallsBack();
    void settingIsReadOnEveryCall();
    void pickerOffersEveryBrowserOnce();

private:
    // A stand-in browser that appends each argument it gets on its own line, then "--end--".
    void installFakeBrowser(const QString &folder, const QString &name);
    // What the stand-in received, once it has finished writing.
    QByteArray receivedArguments(const QString &name) const;
    // With realStarter true the script really runs and m_started stays empty; with false nothing
    // runs and each start is recorded in m_started.
    std::unique_ptr<BrowserLauncher> makeLauncher(bool realStarter);

    QByteArray m_savedPath;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    QList<QUrl> m_defaultOpened;
    QList<StartedProcess> m_started;
};

void TestBrowserLauncher::initTestCase() {
    // Must be read here, since init() overwrites PATH before the first test function runs.
    m_savedPath = qgetenv("PATH");
}

void TestBrowserLauncher::cleanupTestCase() {
    qputenv("PATH", m_savedPath);
}

void TestBrowserLauncher::init() {
    // Replacing the pointer deletes the previous directory, so scripts and logs from an earlier
    // row cannot satisfy a later one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("flatpak")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("logs")));
    // Only our stand-ins can be found: whatever browsers this machine has stay out of it.
    qputenv("PATH", QFile::encodeName(m_dir->filePath(QStringLiteral("bin"))));
    // The started script inherits this variable and learns from it where to write, because its
    // argument list has to hold only what the launcher passed.
    qputenv("QUILLMERE_TEST_ARGUMENT_LOGS",
            QFile::encodeName(m_dir->filePath(QStringLiteral("logs"))));
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("quillmere.conf")));
    m_defaultOpened.clear();
    m_started.clear();
}

void TestBrowserLauncher::installFakeBrowser(const QString &folder, const QString &name) {
    QFile script(m_dir->filePath(folder + QLatin1Char('/') + name));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Only shell built-ins: PATH holds nothing else.
    script.write("#!/bin/sh\n"
                 "log=\"$QUILLMERE_TEST_ARGUMENT_LOGS/${0##*/}\"\n"
                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$log\"; done\n"
                 "printf -- '--end--\\n' >> \"$log\"\n");
    // Closing flushes the text and drops the write handle; Linux refuses to execute a file that is
    // still open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QByteArray TestBrowserLauncher::receivedArguments(const QString &name) const {
    QFile log(m_dir->filePath(QStringLiteral("logs/") + name));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = log.readAll();
    // A log without the end marker counts as nothing received, so a polling caller never compares
    // half-written output. Two arguments would show as two lines before the marker, and a second
    // start as a second block; either breaks an exact comparison.
    return text.endsWith("--end--\n") ? text : QByteArray();
}

std::unique_ptr<BrowserLauncher> TestBrowserLauncher::makeLauncher(bool realStarter) {
    BrowserLauncher::ProcessStarter starter = BrowserLauncher::startDetached;
    if (!realStarter) {
        // Returning true reports a successful start, so the launcher has no failed start to fall
        // back from.
        starter = [this](const QString &program, const QStringList &arguments) {
            m_started.append({program, arguments});
            return true;
        };
    }
    // The lambdas capture this and write into the fixture's lists, so the launcher must not
    // outlive the test object. The last argument points the Flatpak lookup at the temporary
    // folder.
    return std::make_unique<BrowserLauncher>(
        *m_settings, [this](const QUrl &url) { m_defaultOpened.append(url); }, starter,
        QStringList{m_dir->filePath(QStringLiteral("flatpak"))});
}

void TestBrowserLauncher::startsChosenBrowserWithOneArgument_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("received");

    // QUrl encodes the space as %20 and the double quote as %22 but leaves the apostrophe alone,
    // so the whole address arrives as one line.
    QTest::newRow("firefox, spaces and quotes")
        << QStringLiteral("Firefox") << QStringLiteral("firefox")
        << QStringLiteral("https://game.test/search.php?q=a b'c\"d")
        << QByteArray("https://game.test/search.php?q=a%20b'c%22d\n--end--\n");
    // Only the braces get encoded. A shell between launcher and browser would split at the
    // semicolon and expand $(id); the literal text in the log shows that none took part.
    QTest::newRow("firefox-esr, semicolon and dollar")
        << QStringLiteral("Firefox") << QStringLiteral("firefox-esr")
        << QStringLiteral("https://game.test/x;touch${IFS}pwned;$(id)")
        << QByteArray("https://game.test/x;touch$%7BIFS%7Dpwned;$(id)\n--end--\n");
    // The part after # must reach the browser too.
    QTest::newRow("chrome, second name")
        << QStringLiteral("Google Chrome") << QStringLiteral("google-chrome")
        << QStringLiteral("https://game.test/factions.php?step=your#/tab=wars")
        << QByteArray("https://game.test/factions.php?step=your#/tab=wars\n--end--\n");
    QTest::newRow("chromium-browser")
        << QStringLiteral("Chromium") << QStringLiteral("chromium-browser")
        << QStringLiteral("http://game.test/gym.php")
        << QByteArray("http://game.test/gym.php\n--end--\n");
    QTest::newRow("edge") << QStringLiteral("Microsoft Edge")
                          << QStringLiteral("microsoft-edge-stable")
                          << QStringLiteral("https://game.test/item.php")
                          << QByteArray("https://game.test/item.php\n--end--\n");
    QTest::newRow("brave") << QStringLiteral("Brave") << QStringLiteral("brave-browser")
                           << QStringLiteral("https://game.test/&& echo hi")
                           << QByteArray("https://game.test/&&%20echo%20hi\n--end--\n");
}

void TestBrowserLauncher::startsChosenBrowserWithOneArgument() {
    QFETCH(QString, stored);
    QFETCH(QString, executable);
    QFETCH(QString, address);
    QFETCH(QByteArray, received);
    installFakeBrowser(QStringLiteral("bin"), executable);
    m_settings->setPreferredBrowser(stored);
    auto launcher = makeLauncher(true);

    launcher->open(QUrl(address));

    // The script runs detached and may finish after open() returns, hence the polling; a plain
    // QCOMPARE could read the log too early.
    QTRY_COMPARE(receivedArguments(executable), received);
    QVERIFY(m_defaultOpened.isEmpty());
}

void TestBrowserLauncher::findsFlatpakExport() {
    // The bin folder stays empty here, so the Flatpak folder is the only place the browser can be
    // found.
    installFakeBrowser(QStringLiteral("flatpak"), QStringLiteral("org.mozilla.firefox"));
    m_settings->setPreferredBrowser(QStringLiteral("Firefox"));
    auto launcher = makeLauncher(true);

    launcher->open(QUrl(QStringLiteral("https://game.test/crimes.php")));

    QTRY_COMPARE(receivedArguments(QStringLiteral("org.mozilla.firefox")),
                 QByteArray("https://game.test/crimes.php\n--end--\n"));
    QVERIFY(m_defaultOpened.isEmpty());
}

void TestBrowserLauncher::fallsBackToDefaultHandler_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QUrl>("opened");

    const QString site = QStringLiteral("https://game.test/");
    QTest::newRow("system default")
        << QStringLiteral("System Default") << QStringLiteral("firefox") << site << QUrl(site);
    QTest::newRow("chosen but not installed")
        << QStringLiteral("Firefox") << QStringLiteral("google-chrome") << site << QUrl(site);
    // Matching is case-sensitive: "firefox" is not the stored name "Firefox", so the installed
    // command is left alone.
    QTest::newRow("stored value in other case")
        << QStringLiteral("firefox") << QStringLiteral("firefox") << site << QUrl(site);
    QTest::newRow("unknown stored value")
        << QStringLiteral("Netscape Navigator") << QStringLiteral("firefox") << site << QUrl(site);
    // Even a command named like it does not make Safari exist here.
    QTest::newRow("safari") << QStringLiteral("Safari") << QStringLiteral("safari") << site
                            << QUrl(site);
    QTest::newRow("mail link") << QStringLiteral("Firefox") << QStringLiteral("firefox")
                               << QStringLiteral("mailto:support@game.test")
                               << QUrl(QStringLiteral("mailto:support@game.test"));
    // QUrl lowercases the scheme while parsing, so the expected URL reads "https". The chosen
    // browser is installed, yet the address still has to go to the default handler, so its
    // original spelling matters.
    QTest::newRow("capital scheme") << QStringLiteral("Firefox") << QStringLiteral("firefox")
                                    << QStringLiteral("HTTPS://game.test/gym.php")
                                    << QUrl(QStringLiteral("https://game.test/gym.php"));
    QTest::newRow("mixed case scheme")
        << QStringLiteral("Firefox") << QStringLiteral("firefox")
        << QStringLiteral("Http://game.test/") << QUrl(QStringLiteral("http://game.test/"));
    // Without a scheme QUrl parses this as a relative path, and the handler gets it unchanged.
    QTest::newRow("no scheme") << QStringLiteral("Firefox") << QStringLiteral("firefox")
                               << QStringLiteral("game.test/item.php")
                               << QUrl(QStringLiteral("game.test/item.php"));
    QTest::newRow("file link") << QStringLiteral("Firefox") << QStringLiteral("firefox")
                               << QStringLiteral("file:///etc/hostname")
                               << QUrl(QStringLiteral("file:///etc/hostname"));
}

void TestBrowserLauncher::fallsBackToDefaultHandler() {
    QFETCH(QString, stored);
    QFETCH(QString, installed);
    QFETCH(QString, address);
    QFETCH(QUrl, opened);
    installFakeBrowser(QStringLiteral("bin"), installed);
    m_settings->setPreferredBrowser(stored);
    auto launcher = makeLauncher(false);

    launcher->openAddress(address);

    // Comparing the whole list also catches a handler that is called twice.
    QCOMPARE(m_defaultOpened, QList<QUrl>{opened});
    QVERIFY(m_started.isEmpty());
}

void TestBrowserLauncher::browserThatWillNotStartFallsBack() {
    installFakeBrowser(QStringLiteral("bin"), QStringLiteral("chromium"));
    m_settings->setPreferredBrowser(QStringLiteral("Chromium"));
    // Built by hand because both makeLauncher() starters differ from the one needed: this one
    // always reports failure. The command exists in bin, so the fallback comes from the failed
    // start and not from a failed lookup.
    BrowserLauncher launcher(
        *m_settings, [this](const QUrl &url) { m_defaultOpened.append(url); },
        [](const QString &, const QStringList &) { return false; }, {});

    launcher.open(QUrl(QStringLiteral("https://game.test/gym.php")));

    QCOMPARE(m_defaultOpened, QList<QUrl>{QUrl(QStringLiteral("https://game.test/gym.php"))});
}

void TestBrowserLauncher::settingIsReadOnEveryCall() {
    installFakeBrowser(QStringLiteral("bin"), QStringLiteral("firefox"));
    auto launcher = makeLauncher(false);
    const QUrl page(QStringLiteral("https://game.test/item.php"));

    // Nothing is stored yet, so this call goes to the default handler; the same launcher must pick
    // up the new setting on its next call.
    launcher->open(page);
    m_settings->setPreferredBrowser(QStringLiteral("Firefox"));
    launcher->open(page);

    QCOMPARE(m_defaultOpened, QList<QUrl>{page});
    QCOMPARE(m_started.size(), 1);
    // The starter gets the full path found through PATH, not the bare command name.
    QCOMPARE(m_started.constFirst().program, m_dir->filePath(QStringLiteral("bin/firefox")));
    QCOMPARE(m_started.constFirst().arguments, QStringList{page.toString()});
}

void TestBrowserLauncher::pickerOffersEveryBrowserOnce() {
    QStringList names;
    for (PreferredBrowser browser : allPreferredBrowsers) {
        names.append(toString(browser));
        // Each name must convert back to the browser it came from, or a stored choice would be
        // lost on reading.
        QVERIFY(preferredBrowserFromStoredValue(toString(browser)) == browser);
    }
    // Fixes the order as well as the names; a repeated or missing entry fails too.
    QCOMPARE(names, QStringList({QStringLiteral("System Default"), QStringLiteral("Safari"),
                                 QStringLiteral("Google Chrome"), QStringLiteral("Firefox"),
                                 QStringLiteral("Microsoft Edge"), QStringLiteral("Brave"),
                                 QStringLiteral("Chromium")}));
    // An absent value and a name with a trailing space both mean the system default; stored text
    // is not trimmed.
    QVERIFY(preferredBrowserFromStoredValue(std::nullopt) == PreferredBrowser::system);
    QVERIFY(preferredBrowserFromStoredValue(QStringLiteral("Firefox ")) ==
            PreferredBrowser::system);
}

// The guiless main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestBrowserLauncher)
#include "tst_browserlauncher.moc"
