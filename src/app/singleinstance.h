#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

namespace quillmere {

// One running app per user: a later launch asks the running one to show its panel and exits.
// A lock file decides who runs (it survives crashes: a dead holder's lock is taken over), and a
// local socket carries the "show" request. Both live in a folder only the user can reach, so
// nobody else can pre-create them and keep the app from starting.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    // `socketPath` is a file path for the local socket; the lock file sits beside it.
    explicit SingleInstance(QString socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // quillmere.socket in $XDG_RUNTIME_DIR when that is the user's own private folder; without
    // the variable, in the login's runtime folder (/run/user/<uid>) that it would name, so a start
    // without it still meets the running instance; else in a 0700 "quillmere" folder under
    // $XDG_CACHE_HOME (~/.cache). Empty when none can be had.
    static QString defaultSocketPath(const QString &loginRuntimeFolder = QString());

    enum class Claim { claimed, otherInstanceRunning, failed };
    // Becomes the running instance, or asks the one already running to show itself. Needs no
    // application object, so a second launch ends before any GUI is built.
    Claim claim();
    // Starts answering later launches. Call after a successful claim, once an application
    // object exists.
    bool listen();

Q_SIGNALS:
    void showRequested();

private:
    bool holderIsRunningInstance() const;
    bool askRunningInstanceToShow() const;

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace quillmere
