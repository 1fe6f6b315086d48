#include "platform/autostart/xdgautostart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace quillmere;

class TestXdgAutostart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void enableWritesEntryAndDisableRemovesIt();
    void readsExistingEntry_data();
    void readsExistingEntry();
    void enablingOverHiddenEntryTurnsItOn();
    void execValueSurvivesSessionParsing_data();
    void execValueSurvivesSessionParsing();
    void unwritableFolderLeavesFlagAndWritesLine();

private:
    std::unique_ptr<XdgAutostart>
    makeItem(const QString &executable = QStringLiteral("/usr/bin/quillmere"));
    QString entryPath() const {
        return m_dir->filePath(QStringLiteral("autostart/quillmere.desktop"));
    }
    void writeEntry(const QByteArray &contents);
    QByteArray readEntry() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_lines;
};

void TestXdgAutostart::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_lines.clear();
}

std::unique_ptr<XdgAutostart> TestXdgAutostart::makeItem(const QString &executable) {
    return std::make_unique<XdgAutostart>(m_dir->path(), executable,
                                          [this](const QString &line) { m_lines.append(line); });
}

void TestXdgAutostart::writeEntry(const QByteArray &contents) {
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("autostart")));
    QFile file(entryPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

QByteArray TestXdgAutostart::readEntry() const {
    QFile file(entryPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestXdgAutostart::enableWritesEntryAndDisableRemovesIt() {
    auto item = makeItem(QStringLiteral("/opt/Quill mere/bin/quillmere"));
    QSignalSpy changed(item.get(), &LoginItem::isEnabledChanged);
    QVERIFY(!item->isEnabled());

    item->toggle();
    QVERIFY(item->isEnabled());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.constLast().constFirst().toBool(), true);
    const QList<QByteArray> lines = readEntry().split('\n');
    QCOMPARE(lines.constFirst(), QByteArray("[Desktop Entry]"));
    QVERIFY(lines.contains("Type=Application"));
    QVERIFY(lines.contains("Name=Quillmere"));
    QVERIFY(lines.contains("Exec=\"/opt/Quill mere/bin/quillmere\""));
    QVERIFY(lines.contains("X-GNOME-Autostart-enabled=true"));
    // The icon installed with the program, and an entry the freedesktop validator accepts.
    QVERIFY(lines.contains("Icon=io.github.quillmere.Quillmere"));
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {entryPath()});
    QVERIFY2(validate.waitForFinished(), "desktop-file-validate (package desktop-file-utils)");
    QCOMPARE(validate.exitCode(), 0);
    QCOMPARE(validate.readAll(), QByteArray());
    // A new instance reads the same from the file.
    QVERIFY(makeItem()->isEnabled());

    item->toggle();
    QVERIFY(!item->isEnabled());
    QVERIFY(!QFile::exists(entryPath()));
    QCOMPARE(changed.size(), 2);

    item->toggle(); // and back again
    QVERIFY(item->isEnabled());
    QVERIFY(m_lines.isEmpty());
}

void TestXdgAutostart::readsExistingEntry_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("enabled");

    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Quillmere\nExec=quillmere\n";
    QTest::newRow("plain entry") << head << true;
    QTest::newRow("hidden") << head + "Hidden=true\n" << false;
    QTest::newRow("hidden false") << head + "Hidden=false\n" << true;
    QTest::newRow("gnome switch off") << head + "X-GNOME-Autostart-enabled=false\n" << false;
    QTest::newRow("gnome switch on") << head + "X-GNOME-Autostart-enabled=true\n" << true;
    QTest::newRow("spaces around =") << head + "Hidden = true\n" << false;
    QTest::newRow("key in another group")
        << head + "[Desktop Action quit]\nHidden=true\nX-GNOME-Autostart-enabled=false\n"
        << true;
    QTest::newRow("no main group") << QByteArray("Type=Application\nExec=quillmere\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
}

void TestXdgAutostart::readsExistingEntry() {
    QFETCH(QByteArray, contents);
    QFETCH(bool, enabled);
    writeEntry(contents);
    QCOMPARE(makeItem()->isEnabled(), enabled);
}

void TestXdgAutostart::enablingOverHiddenEntryTurnsItOn() {
    writeEntry("[Desktop Entry]\nType=Application\nExec=quillmere\nHidden=true\n");
    auto item = makeItem();
    QVERIFY(!item->isEnabled());
    item->toggle();
    QVERIFY(item->isEnabled());
    QVERIFY(!readEntry().contains("Hidden"));
}

void TestXdgAutostart::execValueSurvivesSessionParsing_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/quillmere")
                           << QStringLiteral("/usr/bin/quillmere");
    QTest::newRow("space") << QStringLiteral("/home/a b/quillmere")
                           << QStringLiteral("\"/home/a b/quillmere\"");
    QTest::newRow("semicolon and quote")
        << QStringLiteral("/opt/x;y'z/quillmere") << QStringLiteral("\"/opt/x;y'z/quillmere\"");
    // Inside quotes $ " ` and \ are escaped; % is doubled everywhere; the file then doubles every
    // backslash again.
    QTest::newRow("dollar, quote, backslash, percent")
        << QStringLiteral(R"(/home/a$b/q"x\y%z)")
        << QStringLiteral(R"("/home/a\\$b/q\\"x\\\\y%%z")");
    QTest::newRow("percent alone")
        << QStringLiteral("/opt/100%/quillmere") << QStringLiteral("/opt/100%%/quillmere");
    QTest::newRow("newline") << QStringLiteral("/tmp/a\nb") << QStringLiteral(R"("/tmp/a\nb")");
}

void TestXdgAutostart::execValueSurvivesSessionParsing() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(XdgAutostart::execValue(program), exec);
}

void TestXdgAutostart::unwritableFolderLeavesFlagAndWritesLine() {
    // A plain file where the autostart folder belongs: unlike chmod, this stops root too.
    QFile blocker(m_dir->filePath(QStringLiteral("autostart")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto item = makeItem();
    QSignalSpy changed(item.get(), &LoginItem::isEnabledChanged);
    item->toggle();

    QVERIFY(!item->isEnabled());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(m_lines.size(), 1);
    QVERIFY2(m_lines.constFirst().startsWith(QLatin1String("Launch at Login error: ")),
             qPrintable(m_lines.constFirst()));
    QVERIFY(m_lines.constFirst().size() > int(qstrlen("Launch at Login error: ")));
}

QTEST_GUILESS_MAIN(TestXdgAutostart)
#include "tst_xdgautostart.moc"
