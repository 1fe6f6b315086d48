#pragma once

#include "core/history/historyrules.h"
#include "core/model/accountdetails.h"

#include <QWidget>

namespace quillmere {

class History;
class ThemedLabel;
class TrendPlot;

// The last 30 days of one figure from the history: the gain ("+12.3K (+4.1%) in 30 days"), a
// line plot and a caption naming the hovered day, or "History starts today" with fewer than two
// days. The history is read only while the view is shown, and again after each new row.
class TrendView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrendView)
public:
    // `subject` starts the spoken description ("Total battle stats").
    TrendView(History &history, history::Measure measure, const QString &subject, NamedColor color,
              QWidget *parent = nullptr);

    TrendPlot *plot() const { return m_plot; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    void showHovered(int index);
    QString valueText(qint64 value) const;

    History &m_history;
    history::Measure m_measure;
    QString m_subject;
    bool m_stale = true;
    ThemedLabel *m_summary = nullptr;
    TrendPlot *m_plot = nullptr;
    ThemedLabel *m_caption = nullptr;
    ThemedLabel *m_empty = nullptr;
    QString m_restingCaption;
};

} // namespace quillmere
