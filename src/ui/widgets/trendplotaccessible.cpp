#include "ui/widgets/trendplotaccessible.h"

#include "ui/widgets/childinterfaces.h"
#include "ui/widgets/partaccessible.h"
#include "ui/widgets/trendplot.h"

#include <QAccessibleWidget>
#include <QPointer>

namespace quillmere {

namespace {

class DayAccessible final : public PartAccessible<TrendPlot> {
public:
    using PartAccessible::PartAccessible;

    bool isValid() const override { return owner() && index() < owner()->points().size(); }

    QString text(QAccessible::Text t) const override {
        return isValid() && t == QAccessible::Name ? owner()->pointLabel(index()) : QString();
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        return onScreen(owner()->dayRect(index()));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.focusable = owner()->focusPolicy() != Qt::NoFocus;
        s.focused = owner()->hasFocus() && owner()->hoveredIndex() == index();
        s.disabled = !owner()->isEnabled();
        s.invisible = !owner()->isVisible();
        return s;
    }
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
