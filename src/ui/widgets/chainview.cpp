#include "ui/widgets/chainview.h"

#include "core/model/chainbonus.h"
#include "core/util/clock.h"
#include "ui/widgets/accessiblevalue.h"
#include "ui/widgets/livetick.h"
#include "ui/widgets/roundedpanel.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillmere {

ChainView::Mode ChainView::modeFor(const std::optional<Chain> &chain) {
    if (!chain)
        return Mode::none;
    if (chain->isActive())
        return Mode::active;
    if (chain->isOnCooldown())
        return Mode::cooldown;
    return Mode::none;
}

QString ChainView::formatTime(qint64 seconds) {
    const qint64 s = seconds < 0 ? 0 : seconds;
    return QString::number(s / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
}

NamedColor ChainView::colorFor(qint64 remaining) {
    if (remaining < 60)
        return NamedColor::red;
    if (remaining < 180)
        return NamedColor::orange;
    return NamedColor::green;
}

QString ChainView::countText(const Chain &chain) {
    return QStringLiteral("Chain: ") + QString::number(chain.current.value_or(0)) +
           QLatin1Char('/') + QString::number(chain.maximum.value_or(0));
}

ChainView::ChainView(SharedTick &tick, QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_card = new RoundedPanel(this);
    m_card->setObjectName(QStringLiteral("chainCardWidget"));
    m_card->setCornerRadius(8);
    makeValueAccessible(*m_card, QAccessible::StaticText);
    m_card->setAccessibleName(QStringLiteral("Chain"));
    auto *cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(8, 8, 8, 8);
    cardColumn->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    const int symbolSize = quillmere::font(FontRole::caption).pixelSize();
    m_linkIcon = new SymbolLabel(QStringLiteral("link"), symbolSize, NamedColor::green, m_card);
    row->addWidget(m_linkIcon);
    m_count = new ThemedLabel(QString(), FontRole::caption, std::nullopt, m_card);
    m_count->setFontRole(FontRole::caption, QFont::Bold);
    row->addWidget(m_count);
    row->addStretch(1);
    m_time = new ThemedLabel(QString(), FontRole::caption, NamedColor::green, m_card);
    row->addWidget(m_time);
    cardColumn->addLayout(row);
    m_bonus = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, m_card);
    m_bonus->setObjectName(QStringLiteral("chainBonusLabel"));
    cardColumn->addWidget(m_bonus);
    layout->addWidget(m_card);

    m_cooldown = new QWidget(this);
    m_cooldown->setObjectName(QStringLiteral("chainCooldownWidget"));
    auto *cooldownRow = new QHBoxLayout(m_cooldown);
    cooldownRow->setContentsMargins(0, 0, 0, 0);
    cooldownRow->setSpacing(4);
    cooldownRow->addWidget(
        new SymbolLabel(QStringLiteral("clock"), symbolSize, NamedColor::gray, m_cooldown));
    m_cooldownText = new ThemedLabel(QStringLiteral("Chain Cooldown"), FontRole::caption,
                                     NamedColor::secondary, m_cooldown);
    cooldownRow->addWidget(m_cooldownText);
    cooldownRow->addStretch(1);
    layout->addWidget(m_cooldown);

    m_live = new LiveTick(*this, tick, [this](const QDateTime &now) { updateRemaining(now); });
    setChain(std::nullopt, {});
}

bool ChainView::isTicking() const {
    return m_live->isSubscribed();
}

void ChainView::setChain(const std::optional<Chain> &chain, const QDateTime &fetchTime) {
    m_mode = modeFor(chain);
    m_chain = chain.value_or(Chain{});
    m_fetchTime = fetchTime;
    m_card->setVisible(m_mode == Mode::active);
    m_cooldown->setVisible(m_mode == Mode::cooldown);
    if (m_mode == Mode::active) {
        m_count->setText(countText(m_chain));
        m_bonus->setText(nextChainBonusText(m_chain.current.value_or(0), locale()));
        m_bonus->setVisible(!m_bonus->text().isEmpty());
        updateRemaining(m_live->tick().clock().now());
    } else {
        m_live->setWanted(false);
    }
}

void ChainView::updateRemaining(const QDateTime &now) {
    if (m_mode != Mode::active)
        return;
    // The game counts the timeout from its reply, so the anchor is when the reply arrived.
    const qint64 remaining = m_chain.timeoutRemaining(m_fetchTime, now);
    const QString text = formatTime(remaining);
    setTickingText(*m_time, text);
    const NamedColor color = colorFor(remaining);
    if (color != m_colorRole || !m_card->fill()) {
        m_colorRole = color;
        m_linkIcon->setColorRole(color);
        m_time->setColorRole(color);
        m_card->setFill(ThemeFill::tint(color, TintRole::cardFill));
    }
    QString value = m_count->text() + QStringLiteral(", ") + text;
    if (!m_bonus->text().isEmpty())
        value += QStringLiteral(", ") + m_bonus->text();
    setAccessibleValue(*m_card, value);
    // A broken chain reads 0:00 until the next poll; nothing moves any more.
    m_live->setWanted(remaining > 0);
}

} // namespace quillmere
