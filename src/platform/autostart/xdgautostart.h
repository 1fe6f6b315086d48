#pragma once

#include "core/services/loginitem.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace quillmere {

// Start at login through an XDG autostart entry, <configDir>/autostart/quillmere.desktop, which
// GNOME, KDE Plasma, XFCE and most session starters read. The flag mirrors the file.
class XdgAutostart final : public LoginItem {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(XdgAutostart)
public:
    using LineWriter = std::function<void(const QString &line)>;

    // `configDir` is $XDG_CONFIG_HOME; `executable` the absolute path the session should start.
    XdgAutostart(QString configDir, QString executable, LineWriter writeLine = printLine,
                 QObject *parent = nullptr);

    bool isEnabled() const override { return m_enabled; }
    void updateStatus() override;
    void toggle() override;

    QString entryPath() const;
    // $XDG_CONFIG_HOME, or ~/.config.
    static QString defaultConfigDir();

    // Whether an entry with these contents starts the program: Hidden=true or
    // X-GNOME-Autostart-enabled=false in its [Desktop Entry] group turn it off.
    static bool entryStartsAtLogin(const QByteArray &contents);
    // The Exec= value that runs `program` with no arguments, quoted and escaped so that any path
    // survives the session's parsing.
    static QString execValue(const QString &program);
    static QByteArray entryContents(const QString &program);

    static void printLine(const QString &line);

private:
    bool enable(QString *error) const;
    bool disable(QString *error) const;

    QString m_configDir;
    QString m_executable;
    LineWriter m_writeLine;
    bool m_enabled = false;
};

} // namespace quillmere
