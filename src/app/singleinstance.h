#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

namespace quillmere {

// One running app per user: a later launch asks the running one to show its panel and exits.
// A lock file decides who runs (it survives crashes: a dead holder's lock is taken over), and a
// local socket carries the "show" request.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    // `socketPath` is a file path for the local socket ($XDG_RUNTIME_DIR/quillmere.socket); the
    // lock file sits beside it.
    explicit SingleInstance(QString socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocketPath();

    enum class Claim { claimed, otherInstanceRunning, failed };
    // Becomes the running instance, or asks the one already running to show itself.
    Claim claim();

Q_SIGNALS:
    void showRequested();

private:
    bool askRunningInstanceToShow();
    bool listen();

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace quillmere
