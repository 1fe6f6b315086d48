#pragma once

#include "core/model/tornresponse.h"
#include "ui/style/theme.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

namespace quillmere {

class LiveTick;
class RoundedPanel;
class SharedTick;
class SymbolLabel;
class ThemedLabel;

// The faction chain: while it runs, a card counting down to its timeout from the poll (red under
// a minute, orange under three, green beyond) with the next bonus hit; while it cools down, a quiet
// note; else nothing.
class ChainView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChainView)
public:
    enum class Mode { none, active, cooldown };

    ChainView(SharedTick &tick, QWidget *parent = nullptr);

    // `fetchTime` is when the reply carrying the chain arrived.
    void setChain(const std::optional<Chain> &chain, const QDateTime &fetchTime);
    Mode mode() const { return m_mode; }
    bool isTicking() const;
    RoundedPanel *card() const { return m_card; }
    ThemedLabel *countLabel() const { return m_count; }
    ThemedLabel *timeLabel() const { return m_time; }
    ThemedLabel *bonusLabel() const { return m_bonus; }
    ThemedLabel *cooldownLabel() const { return m_cooldownText; }
    NamedColor timeoutColor() const { return m_colorRole; }

    static Mode modeFor(const std::optional<Chain> &chain);
    // "%d:%02d" with whole minutes: 4000 gives "66:40".
    static QString formatTime(qint64 seconds);
    static NamedColor colorFor(qint64 remaining);
    static QString countText(const Chain &chain);

private:
    void updateRemaining(const QDateTime &now);

    Chain m_chain;
    QDateTime m_fetchTime;
    Mode m_mode = Mode::none;
    NamedColor m_colorRole = NamedColor::green;
    RoundedPanel *m_card = nullptr;
    SymbolLabel *m_linkIcon = nullptr;
    ThemedLabel *m_count = nullptr;
    ThemedLabel *m_time = nullptr;
    ThemedLabel *m_bonus = nullptr;
    QWidget *m_cooldown = nullptr;
    ThemedLabel *m_cooldownText = nullptr;
    LiveTick *m_live = nullptr;
};

} // namespace quillmere
