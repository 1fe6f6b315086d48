#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace quillmere {

// One running app per user: a later launch asks the running one to show its panel and exits.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    // `socketPath` is a file path for the local socket ($XDG_RUNTIME_DIR/quillmere.socket).
    explicit SingleInstance(QString socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocketPath();
    // True when another instance answered and was asked to show itself.
    bool notifyRunningInstance();
    // Starts answering later launches; false when the socket cannot be created.
    bool listen();

Q_SIGNALS:
    void showRequested();

private:
    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};

} // namespace quillmere
