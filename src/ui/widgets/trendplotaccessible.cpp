#include "ui/widgets/trendplotaccessible.h"

#include "ui/widgets/childinterfaces.h"
#include "ui/widgets/trendplot.h"

#include <QAccessibleWidget>
#include <QPointer>

namespace quillmere {

namespace {

class DayAccessible final : public QAccessibleInterface {
public:
    DayAccessible(TrendPlot *plot, int index)
        : m_plot(plot)
        , m_index(index) {}

    bool isValid() const override { return m_plot && m_index < m_plot->points().size(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_plot ? m_plot->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(m_plot);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        return isValid() && t == QAccessible::Name ? m_plot->pointLabel(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect local = m_plot->dayRect(m_index);
        return {m_plot->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.focusable = m_plot->focusPolicy() != Qt::NoFocus;
        s.focused = m_plot->hasFocus() && m_plot->hoveredIndex() == m_index;
        s.disabled = !m_plot->isEnabled();
        s.invisible = !m_plot->isVisible();
        return s;
    }

private:
    QPointer<TrendPlot> m_plot;
    int m_index;
};

class TrendPlotAccessible final : public QAccessibleWidget {
public:
    explicit TrendPlotAccessible(TrendPlot *plot)
        : QAccessibleWidget(plot, QAccessible::Chart) {}

    // A plot with fewer than two days draws nothing, and has no days to read.
    int childCount() const override {
        const auto count = int(plot()->points().size());
        return count >= 2 ? count : 0;
    }
    QAccessibleInterface *child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        return m_children.at(index, [this](int i) { return new DayAccessible(plot(), i); });
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        const int index = m_children.indexOf(child);
        return index < childCount() ? index : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        const QPoint local = plot()->mapFromGlobal(QPoint(x, y));
        if (childCount() == 0 || !plot()->rect().contains(local))
            return nullptr;
        return child(plot()->indexAt(local.x()));
    }
    QAccessibleInterface *focusChild() const override {
        const int chosen = plot()->hoveredIndex();
        if (plot()->hasFocus() && chosen >= 0)
            return child(chosen);
        return QAccessibleWidget::focusChild();
    }

private:
    TrendPlot *plot() const { return static_cast<TrendPlot *>(widget()); }
    mutable ChildInterfaces m_children;
};

} // namespace

QAccessibleInterface *makeTrendPlotAccessible(TrendPlot *plot) {
    return new TrendPlotAccessible(plot);
}

} // namespace quillmere
