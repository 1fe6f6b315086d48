#pragma once

#include "ui/screens/screencontext.h"

#include <QList>
#include <QWidget>

namespace quillmere {

class AttackRow;
class StatItem;
class ThemedLabel;

// The Attacks tab: battle stats, the five most recent attacks (each opening the opponent's
// profile) and shortcuts to the combat pages.
class AttacksScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttacksScreen)
public:
    static constexpr int shownAttacks = 5;

    explicit AttacksScreen(const ScreenContext &context, QWidget *parent = nullptr);

private:
    QWidget *buildStatsCard();
    QWidget *buildAttacksCard();
    void updateStats();
    void updateAttacks();
    void openOpponent(const AttackRow &row);

    ScreenContext m_context;
    ThemedLabel *m_statsLoading = nullptr;
    QWidget *m_stats = nullptr;
    QList<StatItem *> m_statItems;
    ThemedLabel *m_total = nullptr;
    ThemedLabel *m_noAttacks = nullptr;
    QList<AttackRow *> m_rows;
};

} // namespace quillmere
