#include "ui/widgets/statusbadgesview.h"

#include "core/state/menubarlabel.h"
#include "core/util/clock.h"
#include "core/util/outattext.h"
#include "ui/widgets/accessiblevalue.h"
#include "ui/widgets/livetick.h"
#include "ui/widgets/roundedpanel.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillmere {

QString StatusBadgesView::formatTime(qint64 seconds) {
    // Hospital and jail times read like the tray's countdown.
    return formatShortTime(seconds);
}

StatusBadgesView::StatusBadgesView(SharedTick &tick, QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_hospital =
        makeBadge(QStringLiteral("cross.circle.fill"), QStringLiteral("Hospital"), NamedColor::red);
    m_hospital.badge->setObjectName(QStringLiteral("hospitalBadgeWidget"));
    m_hospital.out->setObjectName(QStringLiteral("hospitalOutLabel"));
    m_jail = makeBadge(QStringLiteral("lock.fill"), QStringLiteral("Jail"), NamedColor::orange);
    m_jail.badge->setObjectName(QStringLiteral("jailBadgeWidget"));
    m_jail.out->setObjectName(QStringLiteral("jailOutLabel"));
    row->addWidget(m_hospital.badge, 0, Qt::AlignTop);
    row->addWidget(m_jail.badge, 0, Qt::AlignTop);
    row->addStretch(1);
    m_live = new LiveTick(*this, tick, [this](const QDateTime &now) { display(now); });
    setStatus(Status{}, {});
}

StatusBadgesView::Badge StatusBadgesView::makeBadge(const QString &symbol, const QString &title,
                                                    NamedColor color) {
    Badge made;
    made.badge = new RoundedPanel(this);
    made.badge->setFill(ThemeFill::tint(color, TintRole::cardFill));
    made.badge->setCornerRadius(6);
    makeValueAccessible(*made.badge, QAccessible::StaticText);
    made.badge->setAccessibleName(title);
    auto *column = new QVBoxLayout(made.badge);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    const QFont caption = quillmere::font(FontRole::caption);
    row->addWidget(new SymbolLabel(symbol, caption.pixelSize(), color, made.badge));
    auto *name = new ThemedLabel(title, FontRole::caption, std::nullopt, made.badge);
    name->setFontRole(FontRole::caption, QFont::Bold);
    row->addWidget(name);
    made.time = new ThemedLabel(QString(), FontRole::caption, NamedColor::secondary, made.badge);
    made.time->setMonospace(true);
    row->addWidget(made.time);
    row->addStretch(1);
    column->addLayout(row);
    made.out = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, made.badge);
    column->addWidget(made.out);
    return made;
}

bool StatusBadgesView::showsBadge(const Status &status, const QDateTime &now) {
    return !status.isOkay() && (status.isInHospital() || status.isInJail()) &&
           status.timeRemaining(now) > 0;
}

bool StatusBadgesView::isTicking() const {
    return m_live->isSubscribed();
}

void StatusBadgesView::setStatus(const Status &status, const QDateTime &now) {
    m_status = status;
    const QString out = outAtText(status.until.value_or(0), now, locale());
    m_hospital.out->setText(out);
    m_jail.out->setText(out);
    display(now);
}

void StatusBadgesView::display(const QDateTime &now) {
    const bool live = showsBadge(m_status, now);
    const bool hospital = live && m_status.isInHospital();
    const bool jail = live && m_status.isInJail();
    const QString time = formatTime(m_status.timeRemaining(now));
    for (const auto &[badge, shown] : {std::pair{&m_hospital, hospital}, {&m_jail, jail}}) {
        if (shown) {
            setTickingText(*badge->time, time);
            setAccessibleValue(*badge->badge, time + QStringLiteral(", ") + badge->out->text());
        }
        badge->badge->setVisible(shown);
    }
    m_hasBadges = live;
    // Out of hospital or jail by the clock: the row goes before the poll confirms it.
    if (!live)
        setVisible(false);
    m_live->setWanted(live);
}

} // namespace quillmere
