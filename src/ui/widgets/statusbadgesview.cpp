#include "ui/widgets/statusbadgesview.h"

#include "core/state/menubarlabel.h"
#include "ui/widgets/accessiblevalue.h"
#include "ui/widgets/roundedpanel.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QHBoxLayout>

namespace quillmere {

QString StatusBadgesView::formatTime(qint64 seconds) {
    // Hospital and jail times read like the tray's countdown.
    return formatShortTime(seconds);
}

StatusBadgesView::StatusBadgesView(QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_hospital = makeBadge(QStringLiteral("cross.circle.fill"), QStringLiteral("Hospital"),
                           NamedColor::red, m_hospitalTime);
    m_hospital->setObjectName(QStringLiteral("hospitalBadgeWidget"));
    m_jail = makeBadge(QStringLiteral("lock.fill"), QStringLiteral("Jail"), NamedColor::orange,
                       m_jailTime);
    m_jail->setObjectName(QStringLiteral("jailBadgeWidget"));
    row->addWidget(m_hospital);
    row->addWidget(m_jail);
    row->addStretch(1);
    setStatus(Status{}, {});
}

RoundedPanel *StatusBadgesView::makeBadge(const QString &symbol, const QString &title,
                                          NamedColor color, ThemedLabel *&time) {
    auto *badge = new RoundedPanel(this);
    badge->setFill(ThemeFill::tint(color, TintRole::cardFill));
    badge->setCornerRadius(6);
    makeValueAccessible(*badge, QAccessible::StaticText);
    badge->setAccessibleName(title);
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    const QFont caption = quillmere::font(FontRole::caption);
    row->addWidget(new SymbolLabel(symbol, caption.pixelSize(), color, badge));
    auto *name = new ThemedLabel(title, FontRole::caption, std::nullopt, badge);
    name->setFontRole(FontRole::caption, QFont::Bold);
    row->addWidget(name);
    time = new ThemedLabel(QString(), FontRole::caption, NamedColor::secondary, badge);
    row->addWidget(time);
    return badge;
}

bool StatusBadgesView::showsBadge(const Status &status) {
    return !status.isOkay() && (status.isInHospital() || status.isInJail());
}

void StatusBadgesView::setStatus(const Status &status, const QDateTime &now) {
    const bool hospital = !status.isOkay() && status.isInHospital();
    const bool jail = !status.isOkay() && status.isInJail();
    const QString time = formatTime(status.timeRemaining(now));
    if (hospital) {
        m_hospitalTime->setText(time);
        setAccessibleValue(*m_hospital, time);
    }
    if (jail) {
        m_jailTime->setText(time);
        setAccessibleValue(*m_jail, time);
    }
    m_hospital->setVisible(hospital);
    m_jail->setVisible(jail);
    m_hasBadges = hospital || jail;
}

} // namespace quillmere
