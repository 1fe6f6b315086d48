#include "ui/widgets/upcomingrow.h"

#include "core/util/outattext.h"
#include "ui/widgets/accessiblevalue.h"
#include "ui/widgets/livetick.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace quillmere {

namespace {

constexpr int symbolSize = 12;

} // namespace

UpcomingRow::UpcomingRow(QWidget *parent)
    : QWidget(parent) {
    makeValueAccessible(*this, QAccessible::ListItem);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_symbol = new SymbolLabel(QStringLiteral("clock"), symbolSize, NamedColor::secondary, this);
    m_symbol->setBoxWidth(16);
    row->addWidget(m_symbol);
    m_title = new ThemedLabel(QString(), FontRole::caption, std::nullopt, this);
    m_title->setObjectName(QStringLiteral("upcomingTitleLabel"));
    row->addWidget(m_title, 1);
    auto *when = new QVBoxLayout;
    when->setSpacing(0);
    m_left = new ThemedLabel(QString(), FontRole::caption, std::nullopt, this);
    m_left->setObjectName(QStringLiteral("timeLeftLabel"));
    m_left->setFontRole(FontRole::caption, QFont::DemiBold);
    when->addWidget(m_left, 0, Qt::AlignRight);
    m_moment = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, this);
    m_moment->setObjectName(QStringLiteral("localTimeLabel"));
    when->addWidget(m_moment, 0, Qt::AlignRight);
    row->addLayout(when);
}

NamedColor UpcomingRow::colorOf(const QString &kind) {
    static const QHash<QString, NamedColor> colors{
        {QStringLiteral("landing"), NamedColor::blue},
        {QStringLiteral("hospitalRelease"), NamedColor::red},
        {QStringLiteral("jailRelease"), NamedColor::orange},
        {QStringLiteral("drugCooldown"), NamedColor::purple},
        {QStringLiteral("medicalCooldown"), NamedColor::pink},
        {QStringLiteral("boosterCooldown"), NamedColor::cyan},
        {QStringLiteral("energyFull"), NamedColor::green},
        {QStringLiteral("nerveFull"), NamedColor::red},
        {QStringLiteral("happyFull"), NamedColor::yellow},
        {QStringLiteral("lifeFull"), NamedColor::blue},
        {QStringLiteral("chainTimeout"), NamedColor::orange},
        {QStringLiteral("bankMaturity"), NamedColor::green},
    };
    return colors.value(kind, NamedColor::secondary);
}

void UpcomingRow::setCountdown(const UpcomingCountdown &countdown, const QDateTime &now) {
    m_countdown = countdown;
    m_symbol->setSymbol(countdown.symbol);
    m_symbol->setColorRole(colorOf(countdown.kind));
    m_title->setElidedText(countdown.title);
    setAccessibleName(countdown.title);
    m_moment->setText(localMomentText(countdown.at, now, QLocale()));
    showTimeLeft(now);
}

void UpcomingRow::showTimeLeft(const QDateTime &now) {
    const QString left = countdownText(now.secsTo(m_countdown.at));
    setTickingText(*m_left, left);
    setAccessibleValue(*this,
                       QStringLiteral("in ") + left + QStringLiteral(", at ") + m_moment->text());
}

} // namespace quillmere
