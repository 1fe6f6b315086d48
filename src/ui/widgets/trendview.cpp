#include "ui/widgets/trendview.h"

#include "core/history/history.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/trendplot.h"

#include <QLocale>
#include <QVBoxLayout>

namespace quillmere {

TrendView::TrendView(History &history, history::Measure measure, const QString &subject,
                     NamedColor color, QWidget *parent)
    : QWidget(parent)
    , m_history(history)
    , m_measure(measure)
    , m_subject(subject) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_summary = new ThemedLabel(QString(), FontRole::caption, NamedColor::secondary, this);
    m_summary->setObjectName(QStringLiteral("trendSummaryLabel"));
    m_summary->setFontRole(FontRole::caption, QFont::Bold);
    layout->addWidget(m_summary);
    m_plot = new TrendPlot(color, this);
    m_plot->setObjectName(QStringLiteral("trendPlotWidget"));
    m_plot->setAccessibleName(
        QStringLiteral("%1, last %2 days").arg(subject).arg(history::plotDays));
    layout->addWidget(m_plot);
    m_caption = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, this);
    m_caption->setObjectName(QStringLiteral("trendCaptionLabel"));
    layout->addWidget(m_caption);
    m_empty = new ThemedLabel(QStringLiteral("History starts today"), FontRole::caption,
                              NamedColor::secondary, this);
    m_empty->setObjectName(QStringLiteral("historyStartsTodayLabel"));
    layout->addWidget(m_empty);

    connect(m_plot, &TrendPlot::hoveredChanged, this, &TrendView::showHovered);
    connect(&m_history, &History::rowsChanged, this, [this] {
        m_stale = true;
        if (isVisible())
            reload();
    });
    // Nothing is read until the view is first shown.
    m_summary->hide();
    m_plot->hide();
    m_caption->hide();
}

void TrendView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_stale)
        reload();
}

QString TrendView::valueText(qint64 value) const {
    const QString compact = history::formatCompact(value);
    if (m_measure != history::Measure::cashAndVault)
        return compact;
    return value < 0 ? QStringLiteral("-$") + compact.mid(1) : QLatin1Char('$') + compact;
}

void TrendView::reload() {
    m_stale = false;
    const auto points = m_history.dailyPoints(m_measure);
    const auto trend = points ? history::trendOf(*points) : std::nullopt;
    m_summary->setVisible(trend.has_value());
    m_plot->setVisible(trend.has_value());
    m_caption->setVisible(trend.has_value());
    m_empty->setVisible(!trend);
    if (!trend) {
        m_plot->setPoints({}, {});
        m_plot->setAccessibleDescription(QString());
        return;
    }
    const QLocale locale;
    QStringList labels;
    labels.reserve(points->size());
    for (const auto &point : *points)
        labels.append(QStringLiteral("%1: %2").arg(locale.toString(point.day, QLocale::ShortFormat),
                                                   valueText(point.value)));
    m_plot->setPoints(*points, labels);
    m_summary->setText(history::trendSummary(*trend));
    m_summary->setColorRole(trend->change > 0   ? NamedColor::green
                            : trend->change < 0 ? NamedColor::red
                                                : NamedColor::secondary);
    m_plot->setAccessibleDescription(history::trendDescription(m_subject, *trend));
    m_restingCaption =
        QStringLiteral("%1 – %2").arg(locale.toString(trend->first.day, QStringLiteral("d MMM")),
                                      locale.toString(trend->last.day, QStringLiteral("d MMM")));
    showHovered(m_plot->hoveredIndex());
}

void TrendView::showHovered(int index) {
    m_caption->setText(index >= 0 && index < m_plot->points().size() ? m_plot->pointLabel(index)
                                                                     : m_restingCaption);
}

} // namespace quillmere
