#include "ui/screens/attacksscreen.h"

#include "core/api/tornsite.h"
#include "core/state/appstate.h"
#include "core/util/accountformat.h"
#include "core/util/clock.h"
#include "ui/screens/accountscreenparts.h"
#include "ui/screens/pagelinks.h"
#include "ui/widgets/attackrow.h"
#include "ui/widgets/card.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/statitem.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/trendview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillmere {

AttacksScreen::AttacksScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("attacksScreen"));
    QVBoxLayout *column = accountScreenColumn(this);
    column->addWidget(buildStatsCard());
    column->addWidget(buildAttacksCard());
    column->addWidget(shortcutRow(
        {
            {QStringLiteral("Attack"), QStringLiteral("bolt.fill"), NamedColor::red,
             m_context.site.attack(), QStringLiteral("attackButton")},
            {QStringLiteral("Hospital"), QStringLiteral("cross.case.fill"), NamedColor::pink,
             m_context.site.hospital(), QStringLiteral("hospitalButton")},
            {QStringLiteral("Bounties"), QStringLiteral("target"), NamedColor::purple,
             m_context.site.bounties(), QStringLiteral("bountiesButton")},
        },
        m_context, this));
    column->addStretch(1);

    AppState &state = m_context.state;
    connect(&state, &AppState::battleStatsChanged, this, &AttacksScreen::updateStats);
    connect(&state, &AppState::recentAttacksChanged, this, &AttacksScreen::updateAttacks);
    connect(&state, &AppState::dataChanged, this, &AttacksScreen::updateAttacks);
    // Ages move on with every poll even when the list stays the same.
    connect(&state, &AppState::stateChanged, this, &AttacksScreen::updateAttacks);
    updateStats();
    updateAttacks();
}

QWidget *AttacksScreen::buildStatsCard() {
    auto *card = new Card(QStringLiteral("figure.martial.arts"), QStringLiteral("Battle Stats"),
                          NamedColor::red, this);
    card->setObjectName(QStringLiteral("battleStatsCardWidget"));
    m_statsLoading = new ThemedLabel(QStringLiteral("Loading stats..."), FontRole::caption,
                                     NamedColor::secondary, card);
    m_statsLoading->setObjectName(QStringLiteral("statsLoadingLabel"));
    card->contentLayout()->addWidget(m_statsLoading);

    m_stats = new QWidget(card);
    m_stats->setObjectName(QStringLiteral("battleStatsWidget"));
    auto *layout = new QVBoxLayout(m_stats);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(8);
    grid->setHorizontalSpacing(8);
    const QList<std::pair<QString, NamedColor>> stats{
        {QStringLiteral("Strength"), NamedColor::red},
        {QStringLiteral("Defense"), NamedColor::blue},
        {QStringLiteral("Speed"), NamedColor::green},
        {QStringLiteral("Dexterity"), NamedColor::orange},
    };
    for (int i = 0; i < stats.size(); ++i) {
        auto *item = new StatItem(stats[i].first, stats[i].second, m_stats);
        item->setObjectName(stats[i].first.toLower() + QStringLiteral("StatItemWidget"));
        grid->addWidget(item, i / 2, i % 2);
        m_statItems.append(item);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(1, 10);
    layout->addLayout(grid);
    layout->addWidget(new Divider(m_stats));
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(new ThemedLabel(QStringLiteral("Total:"), FontRole::caption,
                                        NamedColor::secondary, m_stats));
    m_total = new ThemedLabel(QString(), FontRole::caption, std::nullopt, m_stats);
    m_total->setObjectName(QStringLiteral("totalStatsLabel"));
    m_total->setFontRole(FontRole::caption, QFont::Bold);
    totalRow->addWidget(m_total);
    totalRow->addStretch(1);
    layout->addLayout(totalRow);
    card->contentLayout()->addWidget(m_stats);
    if (m_context.history) {
        auto *trend = new TrendView(*m_context.history, history::Measure::totalStats,
                                    QStringLiteral("Total battle stats"), NamedColor::red, card);
        trend->setObjectName(QStringLiteral("statsTrendWidget"));
        card->contentLayout()->addWidget(trend);
    }
    return card;
}

QWidget *AttacksScreen::buildAttacksCard() {
    auto *card = new Card(QStringLiteral("bolt.shield.fill"), QStringLiteral("Recent Attacks"),
                          NamedColor::orange, this);
    card->setObjectName(QStringLiteral("recentAttacksCardWidget"));
    m_noAttacks = new ThemedLabel(QStringLiteral("No recent attacks"), FontRole::caption,
                                  NamedColor::secondary, card);
    m_noAttacks->setObjectName(QStringLiteral("noAttacksLabel"));
    card->contentLayout()->addWidget(m_noAttacks);
    for (int i = 0; i < shownAttacks; ++i) {
        auto *row = new AttackRow(card);
        row->setObjectName(QStringLiteral("attackRow%1Button").arg(i));
        connect(row, &AttackRow::clicked, this, [this, row] { openOpponent(*row); });
        card->contentLayout()->addWidget(row);
        m_rows.append(row);
    }
    return card;
}

void AttacksScreen::updateStats() {
    const auto &stats = m_context.state.battleStats();
    m_statsLoading->setVisible(!stats);
    m_stats->setVisible(stats.has_value());
    if (!stats)
        return;
    const qint64 values[] = {stats->strength, stats->defense, stats->speed, stats->dexterity};
    for (int i = 0; i < m_statItems.size(); ++i)
        m_statItems[i]->setValue(formatStat(values[i]));
    m_total->setText(formatStat(stats->total));
}

void AttacksScreen::updateAttacks() {
    const AppState &state = m_context.state;
    const auto &attacks = state.recentAttacks();
    const auto &reply = state.data();
    const bool show = attacks && !attacks->isEmpty() && reply && reply->playerId;
    m_noAttacks->setVisible(!show);
    const QDateTime now = m_context.clock.now();
    for (int i = 0; i < m_rows.size(); ++i) {
        const bool used = show && i < attacks->size();
        if (used)
            m_rows[i]->setAttack(attacks->at(i), *reply->playerId, now);
        m_rows[i]->setVisible(used);
    }
}

void AttacksScreen::openOpponent(const AttackRow &row) {
    if (const auto id = row.opponentId())
        openIfValid(m_context.opener, m_context.site.profile(*id));
}

} // namespace quillmere
