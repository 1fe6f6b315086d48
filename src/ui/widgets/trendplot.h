#pragma once

#include "core/history/historyrules.h"
#include "core/model/accountdetails.h"

#include <QList>
#include <QStringList>
#include <QWidget>

namespace quillmere {

// A small line plot of one value a day, painted in a theme colour. Hovering marks the nearest
// day and announces it; so do the arrow keys, Home and End while it has the keyboard focus.
// Screen readers get the plot's description, and each day as an item named by its label; the
// chosen day takes the screen reader's focus.
class TrendPlot final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrendPlot)
public:
    explicit TrendPlot(NamedColor color, QWidget *parent = nullptr);

    // `labels` name the points one for one ("12/20/26: $4.4K").
    void setPoints(const QList<history::PlotPoint> &points, const QStringList &labels);
    const QList<history::PlotPoint> &points() const { return m_points; }
    QString pointLabel(int index) const { return m_labels.value(index); }
    // The point under the pointer or chosen with the keys; -1 when none.
    int hoveredIndex() const { return m_hovered; }
    // The index of the point nearest to x (in widget coordinates); -1 without points.
    int indexAt(int x) const;
    // The band of the plot nearer to the point at `index` than to its neighbours.
    QRect dayRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void hoveredChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QRectF plotArea() const;
    QPointF position(int index) const;
    void setHovered(int index);
    void announceChosenDay();

    NamedColor m_color;
    QList<history::PlotPoint> m_points;
    QStringList m_labels;
    qint64 m_low = 0;
    qint64 m_high = 0;
    int m_hovered = -1;
};

} // namespace quillmere
