#pragma once

#include "core/model/accountdetails.h"
#include "ui/widgets/clickablerow.h"

#include <QDateTime>

#include <optional>

namespace quillmere {

class SymbolLabel;
class ThemedLabel;

// One recent attack: result symbol, direction arrow, opponent and how long ago. The whole row
// is one button; clicking it is meant to open the opponent's profile.
class AttackRow final : public ClickableRow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttackRow)
public:
    explicit AttackRow(QWidget *parent = nullptr);

    void setAttack(const AttackResult &attack, qint64 userId, const QDateTime &now);
    // Absent when the attack names no opponent (a hidden attacker).
    std::optional<qint64> opponentId() const { return m_opponentId; }
    QString opponentName() const { return m_name; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elideName();

    SymbolLabel *m_result = nullptr;
    SymbolLabel *m_arrow = nullptr;
    ThemedLabel *m_nameLabel = nullptr;
    ThemedLabel *m_time = nullptr;
    QString m_name;
    std::optional<qint64> m_opponentId;
};

} // namespace quillmere
