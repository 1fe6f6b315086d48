/*
 * Turns start at login on and off by writing or deleting one desktop entry, and learns the current
 * state by reading that entry back. A toggle picks enable or disable from the cached flag, changes
 * the file, then lets updateStatus parse the result and signal a change. The flag is assigned
 * nowhere else, so a failed change shows up as an unchanged flag and a line to the writer. When
 * the entry is written, the program path goes through two layers of escaping before it lands in
 * the template.
 */
#include "platform/autostart/xdgautostart.h"

#include "core/util/applicationid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>

namespace quillmere {

namespace {

// The match is exact and case-sensitive: "True" or "yes" is not true here, and readsFalse does not
// take it for false either.
bool readsTrue(const QByteArray &value) {
    return value == "true" || value == "1";
}
bool readsFalse(const QByteArray &value) {
    return value == "false" || value == "0";
}

// Characters that make the session split or expand an unquoted Exec argument.
bool needsQuoting(const QString &argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument must be written as a pair of quotes, or it would vanish from the command
    // line.
    if (argument.isEmpty())
        return true;
    for (QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

} // namespace

XdgAutostart::XdgAutostart(QString configDir, QString executable, LineWriter writeLine,
                           QObject *parent)
    : LoginItem(parent)
    , m_configDir(std::move(configDir))
    , m_executable(std::move(executable))
    , m_writeLine(std::move(writeLine)) {
    // A signal from this first read goes out before a caller can connect, so the starting state
    // has to be taken from isEnabled().
    updateStatus();
}

QString XdgAutostart::entryPath() const {
    return m_configDir + QStringLiteral("/autostart/quillmere.desktop");
}

QString XdgAutostart::defaultConfigDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

void XdgAutostart::updateStatus() {
    bool enabled = false;
    QFile file(entryPath());
    // An absent or unreadable file, or a folder in its place, leaves `enabled` false and so counts
    // as off.
    if (QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly))
        enabled = entryStartsAtLogin(file.readAll());
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT isEnabledChanged(m_enabled);
}

void XdgAutostart::toggle() {
    QString error;
    // The choice rests on the flag as last read, not on a fresh look at the file. `error` is
    // filled only when the chosen step fails.
    const bool ok = m_enabled ? disable(&error) : enable(&error);
    if (!ok)
        m_writeLine(QStringLiteral("Launch at Login error: ") + error);
    // A failed write leaves the file as it was, so re-reading keeps the flag where it was.
    updateStatus();
}

bool XdgAutostart::enable(QString *error) const {
    const QString folder = QFileInfo(entryPath()).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot create the folder ") + folder;
        return false;
    }
    // QSaveFile writes to a temporary file and renames it over the entry in commit(), so a session
    // never reads half an entry. An entry switched off by Hidden=true is replaced whole, which
    // drops that key.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // The result needs no check here: QSaveFile remembers a failed write and commit() then gives
    // false.
    file.write(entryContents(m_executable));
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool XdgAutostart::disable(QString *error) const {
    QFile file(entryPath());
    // An entry that is already gone is the wanted end state, not an error.
    if (!file.exists())
        return true;
    if (!file.remove()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool XdgAutostart::entryStartsAtLogin(const QByteArray &contents) {
    bool inMainGroup = false;
    bool sawMainGroup = false;
    bool hidden = false;
    bool gnomeDisabled = false;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Each group header decides anew whether the following keys count, so a Hidden=true
            // under another group, such as a desktop action, is ignored.
            inMainGroup = line == "[Desktop Entry]";
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup)
            continue;
        // Splitting at the first equals sign keeps any later ones in the value. When a key is
        // repeated, its last line wins.
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Hidden")
            hidden = readsTrue(value);
        else if (key == "X-GNOME-Autostart-enabled")
            gnomeDisabled = readsFalse(value);
    }
    // Without a [Desktop Entry] group, as in an empty file, the answer is no; with one, the entry
    // is on unless a key turns it off.
    return sawMainGroup && !hidden && !gnomeDisabled;
}

QString XdgAutostart::execValue(const QString &program) {
    // First the quoting rules of the Exec key, then the escapes of a string value in the file.
    QString argument;
    if (needsQuoting(program)) {
        argument = QStringLiteral("\"");
        for (QChar c : program) {
            // Inside double quotes these four characters keep a special meaning, so each gets a
            // backslash; the other reserved ones are covered by the quotes.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                argument += QLatin1Char('\\');
            argument += c;
        }
        argument += QLatin1Char('"');
    } else {
        argument = program;
    }
    // A lone percent sign would start a field code in Exec, so "/opt/50%" becomes "/opt/50%%".
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));

    // The second layer doubles the backslashes of the first. For /opt/my $app the first gives
    // "/opt/my \$app" with its quotes, and this one turns \$ into \\$. Swapping the layers would
    // give a different value.
    QString value;
    for (QChar c : argument) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray XdgAutostart::entryContents(const QString &program) {
    // Both markers are filled by one arg() call, so a "%1" or "%2" inside the program path is not
    // taken for a marker.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Quillmere\n"
                                        "Comment=Torn companion in the system tray\n"
                                        "Exec=%1\n"
                                        "Icon=%2\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execValue(program), applicationId());
    return text.toUtf8();
}

void XdgAutostart::printLine(const QString &line) {
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    // Flushing makes the line appear at once even when stdout is a pipe or a file, where it would
    // otherwise wait in the buffer.
    std::fflush(stdout);
}

} // namespace quillmere
