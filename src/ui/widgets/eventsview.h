#pragma once

#include "core/model/tornresponse.h"
#include "ui/widgets/roundedpanel.h"

#include <QDateTime>
#include <QList>

namespace quillmere {

class ClampedLabel;
class ThemedLabel;

// The latest game events, markup removed, at most two lines each, with their age.
class EventsView final : public RoundedPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EventsView)
public:
    static constexpr int maxShown = 5;

    explicit EventsView(QWidget *parent = nullptr);

    // Shows the first five of `events`, in the order given.
    void setEvents(const QList<TornEvent> &events, const QDateTime &now);
    int shownCount() const { return m_shown; }
    ThemedLabel *emptyLabel() const { return m_empty; }
    ClampedLabel *textLabel(int row) const { return m_rows.at(row).text; }
    ThemedLabel *ageLabel(int row) const { return m_rows.at(row).age; }

    // "now" under a minute (and for future times), then "5m", "23h", "2d".
    static QString timeAgo(qint64 timestamp, const QDateTime &now);

private:
    struct Row {
        QWidget *widget = nullptr;
        ClampedLabel *text = nullptr;
        ThemedLabel *age = nullptr;
    };

    QList<Row> m_rows;
    ThemedLabel *m_empty = nullptr;
    int m_shown = 0;
};

} // namespace quillmere
