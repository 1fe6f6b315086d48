#include "ui/screens/moneyscreen.h"

#include "core/api/tornsite.h"
#include "core/state/appstate.h"
#include "core/util/accountformat.h"
#include "core/util/clock.h"
#include "core/util/maturitytext.h"
#include "ui/screens/accountscreenparts.h"
#include "ui/widgets/card.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/trendview.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillmere {

namespace {

ThemedLabel *amountLabel(const QString &objectName, std::optional<NamedColor> color,
                         QWidget *parent) {
    auto *label = new ThemedLabel(QString(), FontRole::headline, color, parent);
    label->setObjectName(objectName);
    label->setFontRole(FontRole::headline, QFont::DemiBold);
    return label;
}

// A value over its caption, both centred. The caption is made first: screen readers read in
// that order, and a number heard before its name cannot be placed.
ThemedLabel *smallFigure(QHBoxLayout *row, const QString &caption, const QString &objectName,
                         QWidget *parent) {
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *name = new ThemedLabel(caption, FontRole::caption2, NamedColor::secondary, parent);
    auto *value = new ThemedLabel(QString(), FontRole::caption, std::nullopt, parent);
    value->setObjectName(objectName);
    value->setFontRole(FontRole::caption, QFont::Bold);
    column->addWidget(value, 0, Qt::AlignHCenter);
    column->addWidget(name, 0, Qt::AlignHCenter);
    row->addLayout(column);
    return value;
}

} // namespace

MoneyScreen::MoneyScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("moneyScreen"));
    QVBoxLayout *column = accountScreenColumn(this);

    auto *card = new Card(QStringLiteral("dollarsign.circle.fill"), QStringLiteral("Balance"),
                          NamedColor::green, this);
    card->setObjectName(QStringLiteral("balanceCardWidget"));
    m_loading = new ThemedLabel(QStringLiteral("Loading..."), FontRole::caption,
                                NamedColor::secondary, card);
    m_loading->setObjectName(QStringLiteral("moneyLoadingLabel"));
    card->contentLayout()->addWidget(m_loading);

    m_details = new QWidget(card);
    m_details->setObjectName(QStringLiteral("moneyDetailsWidget"));
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(8);
    auto *holdings = new QHBoxLayout;
    auto *cashColumn = new QVBoxLayout;
    cashColumn->setSpacing(4);
    // Each caption before its amount, as they are read (see smallFigure).
    cashColumn->addWidget(new ThemedLabel(QStringLiteral("Cash"), FontRole::caption2,
                                          NamedColor::secondary, m_details));
    m_cash = amountLabel(QStringLiteral("cashValueLabel"), NamedColor::green, m_details);
    cashColumn->addWidget(m_cash);
    holdings->addLayout(cashColumn);
    holdings->addStretch(1);
    auto *vaultColumn = new QVBoxLayout;
    vaultColumn->setSpacing(4);
    vaultColumn->addWidget(new ThemedLabel(QStringLiteral("Vault"), FontRole::caption2,
                                           NamedColor::secondary, m_details),
                           0, Qt::AlignRight);
    m_vault = amountLabel(QStringLiteral("vaultValueLabel"), std::nullopt, m_details);
    vaultColumn->addWidget(m_vault, 0, Qt::AlignRight);
    holdings->addLayout(vaultColumn);
    details->addLayout(holdings);
    details->addWidget(new Divider(m_details));
    auto *figures = new QHBoxLayout;
    figures->setSpacing(16);
    figures->addStretch(1);
    m_points = smallFigure(figures, QStringLiteral("Points"), QStringLiteral("pointsValueLabel"),
                           m_details);
    m_tokens = smallFigure(figures, QStringLiteral("Tokens"), QStringLiteral("tokensValueLabel"),
                           m_details);
    m_cayman = smallFigure(figures, QStringLiteral("Cayman"), QStringLiteral("caymanValueLabel"),
                           m_details);
    figures->addStretch(1);
    details->addLayout(figures);
    m_detailsLayout = details;
    card->contentLayout()->addWidget(m_details);
    if (m_context.history) {
        auto *trend = new TrendView(*m_context.history, history::Measure::cashAndVault,
                                    QStringLiteral("Cash and vault"), NamedColor::green, card);
        trend->setObjectName(QStringLiteral("moneyTrendWidget"));
        card->contentLayout()->addWidget(trend);
    }
    column->addWidget(card);

    column->addWidget(shortcutRow(
        {
            {QStringLiteral("Send Money"), QStringLiteral("paperplane.fill"), NamedColor::blue,
             m_context.site.sendMoney(), QStringLiteral("sendMoneyButton")},
            {QStringLiteral("Bazaar"), QStringLiteral("cart.fill"), NamedColor::orange,
             m_context.site.bazaar(), QStringLiteral("bazaarButton")},
            {QStringLiteral("Bank"), QStringLiteral("building.columns.fill"), NamedColor::purple,
             m_context.site.bank(), QStringLiteral("bankButton")},
        },
        m_context, this));
    column->addStretch(1);

    connect(&m_context.state, &AppState::moneyDataChanged, this, &MoneyScreen::update);
    // The bank term counts from the reply, whose time is published after its money.
    connect(&m_context.state, &AppState::lastFetchTimeChanged, this, &MoneyScreen::update);
    update();
}

QWidget &MoneyScreen::bankRow() {
    if (m_bankRow)
        return *m_bankRow;
    // Built only once there is an investment to show.
    m_bankRow = new QWidget(m_details);
    m_bankRow->setObjectName(QStringLiteral("cityBankRowWidget"));
    auto *column = new QVBoxLayout(m_bankRow);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new Divider(m_bankRow));
    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(new ThemedLabel(QStringLiteral("City Bank"), FontRole::caption2,
                                    NamedColor::secondary, m_bankRow));
    m_bankAmount = new ThemedLabel(QString(), FontRole::caption, std::nullopt, m_bankRow);
    m_bankAmount->setObjectName(QStringLiteral("cityBankAmountLabel"));
    m_bankAmount->setFontRole(FontRole::caption, QFont::Bold);
    m_bankAmount->setMonospace(true);
    left->addWidget(m_bankAmount);
    row->addLayout(left);
    row->addStretch(1);
    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    m_bankMatures = new ThemedLabel(QString(), FontRole::caption, std::nullopt, m_bankRow);
    m_bankMatures->setObjectName(QStringLiteral("cityBankMaturesLabel"));
    right->addWidget(m_bankMatures, 0, Qt::AlignRight);
    m_bankDate = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, m_bankRow);
    m_bankDate->setObjectName(QStringLiteral("cityBankDateLabel"));
    right->addWidget(m_bankDate, 0, Qt::AlignRight);
    row->addLayout(right);
    column->addLayout(row);
    m_detailsLayout->addWidget(m_bankRow);
    return *m_bankRow;
}

void MoneyScreen::updateBank(const std::optional<CityBankInvestment> &bank) {
    if (!bank) {
        if (m_bankRow)
            m_bankRow->setVisible(false);
        return;
    }
    bankRow().setVisible(true);
    // The term counts from the reply that carried it.
    const QDateTime fetched = m_context.state.lastFetchTime();
    const QDateTime maturity = fetched.addSecs(bank->timeLeft);
    m_bankAmount->setText(formatMoney(bank->amount));
    m_bankMatures->setText(maturesInText(m_context.clock.now().secsTo(maturity)));
    m_bankDate->setText(bank->timeLeft > 0 ? maturityDateText(maturity, locale()) : QString());
    m_bankDate->setVisible(bank->timeLeft > 0);
}

void MoneyScreen::update() {
    const auto &money = m_context.state.moneyData();
    m_loading->setVisible(!money);
    m_details->setVisible(money.has_value());
    if (!money)
        return;
    m_cash->setText(formatMoney(money->cash));
    m_cash->setColorRole(money->cash < 0 ? NamedColor::red : NamedColor::green);
    m_vault->setText(formatMoney(money->vault));
    m_points->setText(QString::number(money->points));
    m_tokens->setText(QString::number(money->tokens));
    m_cayman->setText(QString::number(money->cayman));
    updateBank(money->cityBank);
}

} // namespace quillmere
