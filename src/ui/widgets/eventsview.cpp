#include "ui/widgets/eventsview.h"

#include "core/state/replyprocessor.h"
#include "ui/widgets/clampedlabel.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace quillmere {

static_assert(EventsView::maxShown <= recentEventsKept, "the state keeps fewer events than shown");

QString EventsView::timeAgo(qint64 timestamp, const QDateTime &now) {
    const qint64 nowSeconds = now.isValid() ? now.toSecsSinceEpoch() : 0;
    const qint64 s = nowSeconds - timestamp;
    if (s <= 59)
        return QStringLiteral("now");
    if (s <= 3599)
        return QString::number(s / 60) + QLatin1Char('m');
    if (s <= 86399)
        return QString::number(s / 3600) + QLatin1Char('h');
    return QString::number(s / 86400) + QLatin1Char('d');
}

EventsView::EventsView(QWidget *parent)
    : RoundedPanel(parent) {
    setObjectName(QStringLiteral("eventsViewWidget"));
    setFill(ThemeFill::tint(NamedColor::blue, TintRole::faintFill));
    setCornerRadius(8);
    setAccessibleName(QStringLiteral("Recent Events"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    auto *title = new QHBoxLayout;
    title->setSpacing(4);
    const int symbolSize = quillmere::font(FontRole::caption).pixelSize();
    title->addWidget(
        new SymbolLabel(QStringLiteral("bell.fill"), symbolSize, NamedColor::blue, this));
    auto *titleText =
        new ThemedLabel(QStringLiteral("Recent Events"), FontRole::caption, std::nullopt, this);
    titleText->setFontRole(FontRole::caption, QFont::Bold);
    title->addWidget(titleText);
    title->addStretch(1);
    column->addLayout(title);

    m_empty = new ThemedLabel(QStringLiteral("No recent events"), FontRole::caption2,
                              NamedColor::secondary, this);
    column->addWidget(m_empty);

    for (int i = 0; i < maxShown; ++i) {
        Row row;
        row.widget = new QWidget(this);
        auto *line = new QHBoxLayout(row.widget);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto *bullet = new ThemedLabel(QStringLiteral("\u2022"), FontRole::caption2,
                                       NamedColor::blue, row.widget);
        line->addWidget(bullet, 0, Qt::AlignTop);
        row.text = new ClampedLabel(2, FontRole::caption2, row.widget);
        line->addWidget(row.text, 1, Qt::AlignTop);
        row.age = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, row.widget);
        line->addWidget(row.age, 0, Qt::AlignTop);
        row.widget->hide();
        column->addWidget(row.widget);
        m_rows.append(row);
    }
}

void EventsView::setEvents(const QList<TornEvent> &events, const QDateTime &now) {
    m_shown = int(std::min<qsizetype>(events.size(), maxShown));
    m_empty->setVisible(m_shown == 0);
    for (int i = 0; i < maxShown; ++i) {
        Row &row = m_rows[i];
        if (i < m_shown) {
            row.text->setFullText(events.at(i).cleanEvent());
            const QString age = timeAgo(events.at(i).timestamp, now);
            if (row.age->text() != age)
                row.age->setText(age);
        }
        row.widget->setVisible(i < m_shown);
    }
}

} // namespace quillmere
