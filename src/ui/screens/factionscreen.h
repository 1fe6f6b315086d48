#pragma once

#include "core/util/sharedtick.h"
#include "ui/screens/screencontext.h"

#include <QWidget>

namespace quillmere {

class Card;
class RoundedPanel;
class SymbolLabel;
class ThemedLabel;

// The Faction tab: name, ID and respect of the player's faction with its chain counting down
// live, the armory quick-use buttons and shortcuts to the faction pages.
class FactionScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FactionScreen)
public:
    explicit FactionScreen(const ScreenContext &context, QWidget *parent = nullptr);

    // Seconds left on the chain as shown now.
    qint64 chainSecondsShown() const { return m_chainSeconds; }
    bool isTicking() const { return m_tick.isActive(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildFactionCard();
    QWidget *buildArmoryCard();
    void update();
    void updateChain();

    ScreenContext m_context;
    Card *m_card = nullptr;
    ThemedLabel *m_id = nullptr;
    ThemedLabel *m_loading = nullptr;
    QWidget *m_outside = nullptr;
    RoundedPanel *m_chain = nullptr;
    SymbolLabel *m_chainSymbol = nullptr;
    ThemedLabel *m_chainCount = nullptr;
    ThemedLabel *m_chainTime = nullptr;
    ThemedLabel *m_chainBonus = nullptr;
    QWidget *m_respectRow = nullptr;
    ThemedLabel *m_respect = nullptr;
    TickSubscription m_tick;
    qint64 m_chainSeconds = 0;
};

} // namespace quillmere
