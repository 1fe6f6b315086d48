#pragma once

#include "core/model/accountdetails.h"
#include "core/state/upcomingcountdown.h"

#include <QDateTime>
#include <QWidget>

namespace quillmere {

class SymbolLabel;
class ThemedLabel;

// One moment ahead: its symbol, what it is, the time left and the local time it comes at.
// Screen readers hear it as a list item named for what it is, valued with when.
class UpcomingRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpcomingRow)
public:
    explicit UpcomingRow(QWidget *parent = nullptr);

    void setCountdown(const UpcomingCountdown &countdown, const QDateTime &now);
    // Counts down to the same moment.
    void showTimeLeft(const QDateTime &now);
    const UpcomingCountdown &countdown() const { return m_countdown; }

    // The colour each kind is drawn in.
    static NamedColor colorOf(const QString &kind);

private:
    UpcomingCountdown m_countdown;
    SymbolLabel *m_symbol = nullptr;
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_left = nullptr;
    ThemedLabel *m_moment = nullptr;
};

} // namespace quillmere
