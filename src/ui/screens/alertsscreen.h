#pragma once

#include "core/state/upcomingcountdown.h"
#include "ui/screens/screencontext.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace quillmere {

class LiveTick;
class RecentAlertRow;
class SymbolButton;
class ThemedLabel;
class UpcomingRow;

// What comes next (every countdown the app knows, soonest first, ticking while shown) and what
// fired lately (the notifications raised, newest first; a click opens the page the notification
// opens).
class AlertsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertsScreen)
public:
    explicit AlertsScreen(const ScreenContext &context, QWidget *parent = nullptr);

    QList<UpcomingRow *> upcomingRows() const { return m_upcomingRows; }
    QList<RecentAlertRow *> recentRows() const { return m_recentRows; }
    bool isTicking() const;

private:
    void showUpcoming(const QDateTime &now);
    void showRecent(const QDateTime &now);
    void tick(const QDateTime &now);

    ScreenContext m_context;
    QWidget *m_upcomingList = nullptr;
    QVBoxLayout *m_upcomingLayout = nullptr;
    QWidget *m_recentList = nullptr;
    QVBoxLayout *m_recentLayout = nullptr;
    ThemedLabel *m_noRecent = nullptr;
    SymbolButton *m_clearButton = nullptr;
    LiveTick *m_live = nullptr;
    QList<UpcomingRow *> m_upcomingRows;
    QList<RecentAlertRow *> m_recentRows;
};

} // namespace quillmere
