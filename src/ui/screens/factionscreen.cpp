#include "ui/screens/factionscreen.h"

#include "core/api/tornsite.h"
#include "core/model/chainbonus.h"
#include "core/state/appstate.h"
#include "core/util/accountformat.h"
#include "core/util/clock.h"
#include "ui/screens/accountscreenparts.h"
#include "ui/screens/pagelinks.h"
#include "ui/widgets/card.h"
#include "ui/widgets/linkbutton.h"
#include "ui/widgets/roundedpanel.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillmere {

FactionScreen::FactionScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("factionScreen"));
    QVBoxLayout *column = accountScreenColumn(this);
    column->addWidget(buildFactionCard());
    column->addWidget(buildArmoryCard());
    column->addWidget(shortcutRow(
        {
            {QStringLiteral("Faction"), QStringLiteral("person.3.fill"), NamedColor::blue,
             m_context.site.ownFaction(), QStringLiteral("factionButton")},
            {QStringLiteral("Wars"), QStringLiteral("flame.fill"), NamedColor::red,
             m_context.site.factionWars(), QStringLiteral("warsButton")},
            {QStringLiteral("OC"), QStringLiteral("briefcase.fill"), NamedColor::orange,
             m_context.site.factionCrimes(), QStringLiteral("organizedCrimesButton")},
        },
        m_context, this));
    column->addStretch(1);

    connect(&m_context.state, &AppState::factionDataChanged, this, &FactionScreen::update);
    connect(&m_context.state, &AppState::factionFetchTimeChanged, this,
            &FactionScreen::updateChain);
    connect(&m_context.tick, &SharedTick::ticked, this, [this] {
        if (m_tick.isActive())
            updateChain();
    });
    update();
}

QWidget *FactionScreen::buildFactionCard() {
    m_card = new Card(QStringLiteral("person.3.fill"), QStringLiteral("Faction"), NamedColor::blue,
                      this);
    m_card->setObjectName(QStringLiteral("factionCardWidget"));
    m_card->titleLabel()->setObjectName(QStringLiteral("factionNameLabel"));
    // A long name gives way to the ID rather than widening the panel.
    m_card->titleLabel()->setElidedText(QStringLiteral("Faction"));
    m_id = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, m_card->header());
    m_id->setObjectName(QStringLiteral("factionIdLabel"));
    m_card->header()->layout()->addWidget(m_id);

    m_loading = new ThemedLabel(QStringLiteral("Loading faction data..."), FontRole::caption,
                                NamedColor::secondary, m_card);
    m_loading->setObjectName(QStringLiteral("factionLoadingLabel"));
    m_card->contentLayout()->addWidget(m_loading);

    m_outside = new QWidget(m_card);
    m_outside->setObjectName(QStringLiteral("outsideFactionWidget"));
    auto *outside = new QVBoxLayout(m_outside);
    outside->setContentsMargins(0, 0, 0, 0);
    outside->setSpacing(4);
    auto *notIn = new ThemedLabel(QStringLiteral("You are not in a faction"), FontRole::caption,
                                  NamedColor::secondary, m_outside);
    notIn->setObjectName(QStringLiteral("outsideFactionLabel"));
    outside->addWidget(notIn);
    auto *list = new LinkButton(QStringLiteral("Browse the faction list"), m_outside);
    list->setObjectName(QStringLiteral("factionListLinkButton"));
    list->setOutbound(8);
    connect(list, &SymbolButton::clicked, this,
            [this] { openIfValid(m_context.opener, m_context.site.factions()); });
    outside->addWidget(list, 0, Qt::AlignLeft);
    m_card->contentLayout()->addWidget(m_outside);

    m_chain = new RoundedPanel(m_card);
    m_chain->setObjectName(QStringLiteral("chainBlockWidget"));
    m_chain->setCornerRadius(6);
    auto *chainColumn = new QVBoxLayout(m_chain);
    chainColumn->setContentsMargins(8, 8, 8, 8);
    chainColumn->setSpacing(4);
    auto *chain = new QHBoxLayout;
    chain->setSpacing(6);
    m_chainSymbol = new SymbolLabel(QStringLiteral("link"), 12, NamedColor::green, m_chain);
    chain->addWidget(m_chainSymbol);
    m_chainCount = new ThemedLabel(QString(), FontRole::caption, std::nullopt, m_chain);
    m_chainCount->setObjectName(QStringLiteral("chainCountLabel"));
    m_chainCount->setFontRole(FontRole::caption, QFont::Bold);
    chain->addWidget(m_chainCount);
    chain->addStretch(1);
    m_chainTime = new ThemedLabel(QString(), FontRole::caption, NamedColor::green, m_chain);
    m_chainTime->setObjectName(QStringLiteral("chainTimeLabel"));
    chain->addWidget(m_chainTime);
    chainColumn->addLayout(chain);
    m_chainBonus = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, m_chain);
    m_chainBonus->setObjectName(QStringLiteral("chainBonusLabel"));
    chainColumn->addWidget(m_chainBonus);
    m_card->contentLayout()->addWidget(m_chain);

    m_respectRow = new QWidget(m_card);
    auto *respect = new QHBoxLayout(m_respectRow);
    respect->setContentsMargins(0, 0, 0, 0);
    respect->addWidget(new ThemedLabel(QStringLiteral("Respect:"), FontRole::caption,
                                       NamedColor::secondary, m_respectRow));
    m_respect = new ThemedLabel(QString(), FontRole::caption, std::nullopt, m_respectRow);
    m_respect->setObjectName(QStringLiteral("respectLabel"));
    m_respect->setFontRole(FontRole::caption, QFont::Bold);
    respect->addWidget(m_respect);
    respect->addStretch(1);
    m_card->contentLayout()->addWidget(m_respectRow);
    return m_card;
}

QWidget *FactionScreen::buildArmoryCard() {
    auto *card = new Card(QStringLiteral("shield.fill"), QStringLiteral("Armory Quick Use"),
                          NamedColor::purple, this);
    card->setObjectName(QStringLiteral("armoryCardWidget"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QList<PageShortcut> armory{
        {QStringLiteral("Xanax"), QStringLiteral("pills.fill"), NamedColor::blue,
         m_context.site.factionArmouryDonations(), QStringLiteral("armoryXanaxButton")},
        {QStringLiteral("Refill"), QStringLiteral("drop.fill"), NamedColor::cyan,
         m_context.site.factionArmoury(), QStringLiteral("armoryRefillButton")},
        {QStringLiteral("SED"), QStringLiteral("syringe.fill"), NamedColor::green,
         m_context.site.factionArmoury(), QStringLiteral("armorySedButton")},
    };
    for (int i = 0; i < armory.size(); ++i) {
        grid->addWidget(shortcutButton(armory[i], ActionButton::Size::compact, m_context, card), 0,
                        i);
        grid->setColumnStretch(i, 1);
        grid->setColumnMinimumWidth(i, 10);
    }
    card->contentLayout()->addLayout(grid);
    return card;
}

void FactionScreen::update() {
    const auto &faction = m_context.state.factionData();
    const bool outside = !faction && m_context.state.isOutsideFaction();
    m_loading->setVisible(!faction && !outside);
    m_outside->setVisible(outside);
    m_respectRow->setVisible(faction.has_value());
    m_id->setVisible(faction.has_value());
    if (!faction) {
        m_card->titleLabel()->setElidedText(QStringLiteral("Faction"));
        m_card->setAccessibleName(QStringLiteral("Faction"));
        m_chain->setVisible(false);
        updateChain();
        return;
    }
    m_card->titleLabel()->setElidedText(faction->name);
    m_card->setAccessibleName(faction->name);
    m_id->setText(QStringLiteral("[") + QString::number(faction->factionId) + QStringLiteral("]"));
    m_respect->setText(formatNumber(faction->respect));
    const FactionChain &chain = faction->chain;
    m_chain->setVisible(chain.current >= 1);
    m_chainCount->setText(QStringLiteral("Chain: ") + QString::number(chain.current) +
                          QStringLiteral("/") + QString::number(chain.max));
    m_chainBonus->setText(nextChainBonusText(chain.current, locale()));
    m_chainBonus->setVisible(!m_chainBonus->text().isEmpty());
    updateChain();
}

void FactionScreen::updateChain() {
    const auto &faction = m_context.state.factionData();
    const bool shown = faction && faction->chain.current >= 1;
    if (!shown) {
        m_tick.reset();
        return;
    }
    m_chainSeconds =
        chainSecondsLeft(faction->chain, m_context.state.factionFetchTime(), m_context.clock.now());
    const NamedColor color = chainColor(m_chainSeconds);
    m_chainSymbol->setColorRole(color);
    m_chainTime->setColorRole(color);
    m_chainTime->setText(formatChainTime(m_chainSeconds));
    m_chain->setFill(ThemeFill::tint(color, TintRole::cardFill));
    m_chain->setAccessibleName(m_chainCount->text());
    QString description = formatChainTime(m_chainSeconds) + QStringLiteral(" left on the chain");
    if (!m_chainBonus->text().isEmpty())
        description += QStringLiteral(". ") + m_chainBonus->text();
    m_chain->setAccessibleDescription(description);
    // Ticks only while someone can see it and there is time left to count.
    if (isVisible() && m_chainSeconds > 0) {
        if (!m_tick.isActive())
            m_tick = m_context.tick.subscribe();
    } else {
        m_tick.reset();
    }
}

void FactionScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    updateChain();
}

void FactionScreen::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_tick.reset();
}

} // namespace quillmere
