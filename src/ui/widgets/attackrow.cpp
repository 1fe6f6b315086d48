#include "ui/widgets/attackrow.h"

#include "core/util/accountformat.h"
#include "ui/style/theme.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>

namespace quillmere {

namespace {

constexpr int resultSymbolSize = 12;
constexpr int arrowSymbolSize = 9;

} // namespace

AttackRow::AttackRow(QWidget *parent)
    : ClickableRow(parent) {

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_result = new SymbolLabel(QStringLiteral("questionmark.circle"), resultSymbolSize,
                               NamedColor::gray, this);
    m_result->setObjectName(QStringLiteral("resultSymbolLabel"));
    m_result->setBoxWidth(14);
    layout->addWidget(m_result);
    m_arrow =
        new SymbolLabel(QStringLiteral("arrow.left"), arrowSymbolSize, NamedColor::orange, this);
    m_arrow->setObjectName(QStringLiteral("directionSymbolLabel"));
    m_arrow->setBoxWidth(12);
    layout->addWidget(m_arrow);
    m_nameLabel = new ThemedLabel(QString(), FontRole::caption, std::nullopt, this);
    m_nameLabel->setObjectName(QStringLiteral("opponentNameLabel"));
    // One line that gives way to the time; the full name stays readable to screen readers.
    m_nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_nameLabel, 1);
    m_time = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, this);
    m_time->setObjectName(QStringLiteral("timeAgoLabel"));
    layout->addWidget(m_time);
}

void AttackRow::setAttack(const AttackResult &attack, qint64 userId, const QDateTime &now) {
    m_result->setSymbol(attack.resultIcon(userId));
    m_result->setColorRole(attack.resultColor(userId));
    const AttackArrow arrow = attackArrow(attack, userId);
    m_arrow->setSymbol(arrow.symbol);
    m_arrow->setColorRole(arrow.color);
    m_name = attack.opponentName(userId);
    m_nameLabel->setAccessibleName(m_name);
    elideName();
    const QString ago = attack.timeAgo(now);
    m_time->setText(ago);
    m_opponentId = attack.opponentId(userId);

    const bool attacked = attack.wasAttacker(userId);
    setText(m_name);
    setAccessibleName(m_name);
    QString description = attack.result.value_or(QStringLiteral("Unknown result"));
    description += attacked ? QStringLiteral(", you attacked") : QStringLiteral(", you defended");
    if (!ago.isEmpty())
        description += QStringLiteral(", ") + ago + QStringLiteral(" ago");
    setAccessibleDescription(description);
    setToolTip(m_opponentId ? QStringLiteral("Open the profile of ") + m_name : QString());
}

QSize AttackRow::sizeHint() const {
    const QSize hint = layout()->sizeHint();
    return {hint.width(), std::max(hint.height(), 18)};
}

void AttackRow::resizeEvent(QResizeEvent *event) {
    ClickableRow::resizeEvent(event);
    elideName();
}

void AttackRow::elideName() {
    const int width = m_nameLabel->width();
    if (width <= 0) {
        m_nameLabel->setText(m_name);
        return;
    }
    m_nameLabel->setText(
        QFontMetrics(m_nameLabel->font()).elidedText(m_name, Qt::ElideRight, width));
}

} // namespace quillmere
