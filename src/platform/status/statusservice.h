#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace quillmere {

class AppState;
class Clock;

// The running app's state for other programs on the session bus (panels such as waybar,
// scripts): Status() as JSON, Refresh(), ShowPanel(), and StatusChanged once per applied reply
// and whenever the report changes by itself (a countdown ends, the bank term or the daily reset
// passes).
class StatusService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusService)
    Q_CLASSINFO("D-Bus Interface", "com.quillmere.Quillmere1")
public:
    static QString serviceName() { return QStringLiteral("com.quillmere.Quillmere"); }
    static QString objectPath() { return QStringLiteral("/com/quillmere/Quillmere"); }
    static QString interfaceName() { return QStringLiteral("com.quillmere.Quillmere1"); }

    StatusService(QDBusConnection bus, AppState &state, const Clock &clock,
                  std::function<void()> showPanel, QObject *parent = nullptr);
    ~StatusService() override;

    // False when the name or object could not be taken (another instance holds it).
    bool isRegistered() const { return m_registered; }
    // Who holds the service name on `bus`: its unique name, process id and program, as far as
    // the bus tells; empty when nobody does.
    static QString nameOwner(const QDBusConnection &bus);
    // The wait the timer was last started with, until the report changes by itself.
    std::optional<std::chrono::milliseconds> armedWait() const;
    // Sends StatusChanged with the report at the clock's time and waits for its next change. The
    // timer's own path; tests call it after moving a fake clock.
    void announce();

public Q_SLOTS:
    Q_SCRIPTABLE QString Status() const;
    Q_SCRIPTABLE void Refresh();
    Q_SCRIPTABLE void ShowPanel();

Q_SIGNALS:
    Q_SCRIPTABLE void StatusChanged(const QString &status);

private:
    QJsonObject report() const;

    QDBusConnection m_bus;
    AppState &m_state;
    const Clock &m_clock;
    std::function<void()> m_showPanel;
    QTimer m_countdownEnd;
    bool m_registered = false;
};

} // namespace quillmere
