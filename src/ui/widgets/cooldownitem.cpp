#include "ui/widgets/cooldownitem.h"

#include "ui/widgets/accessiblevalue.h"
#include "ui/widgets/livetick.h"
#include "ui/widgets/themedlabel.h"

#include <QVBoxLayout>

namespace quillmere {

namespace {

QString twoDigits(qint64 n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString CooldownItem::formatTime(qint64 seconds) {
    if (seconds <= 0)
        return QStringLiteral("Ready");
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 secs = seconds % 60;
    if (seconds < 3600)
        return QString::number(minutes) + QLatin1Char(':') + twoDigits(secs);
    return QString::number(seconds / 3600) + QLatin1Char(':') + twoDigits(minutes) +
           QLatin1Char(':') + twoDigits(secs);
}

CooldownItem::CooldownItem(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(label) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    makeValueAccessible(*this, QAccessible::StaticText);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_name = new ThemedLabel(label, FontRole::caption, NamedColor::green, this);
    m_name->setAlignment(Qt::AlignHCenter);
    m_time = new ThemedLabel(QString(), FontRole::caption2, std::nullopt, this);
    m_time->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_name, 0, Qt::AlignHCenter);
    column->addWidget(m_time, 0, Qt::AlignHCenter);
    setSeconds(0);
}

void CooldownItem::setSeconds(qint64 seconds) {
    if (m_styled && seconds == m_seconds)
        return;
    const bool running = seconds > 0;
    const bool restyle = !m_styled || running != (m_seconds > 0);
    if (restyle) {
        m_name->setColorRole(running ? NamedColor::orange : NamedColor::green);
        m_time->setColorRole(running ? std::nullopt : std::optional(NamedColor::green));
        m_time->setFontRole(FontRole::caption2, running ? QFont::Normal : QFont::Bold);
        m_styled = true;
    }
    m_seconds = seconds;
    const QString text = formatTime(seconds);
    setTickingText(*m_time, text);
    // A bold "Ready" or a plain count: the pin follows the new font.
    if (restyle)
        pinToSizeHint(*m_time);
    setAccessibleName(accessibleNameFor(m_label, seconds));
    setAccessibleValue(*this, text);
}

QString CooldownItem::accessibleNameFor(const QString &label, qint64 seconds) {
    const QString time = formatTime(seconds);
    return label + QStringLiteral(": ") + (seconds > 0 ? time + QStringLiteral(" left") : time);
}

} // namespace quillmere
