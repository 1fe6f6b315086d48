#include "ui/screens/creditsscreen.h"

#include "core/api/tornsite.h"
#include "ui/screens/pagelinks.h"
#include "ui/screens/screencontext.h"
#include "ui/style/transparency.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/fitscrollarea.h"
#include "ui/widgets/linkbutton.h"
#include "ui/widgets/roundedpanel.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillmere {

namespace {

constexpr int linkArrowSize = 10;
constexpr int headingSymbolSize = 14;

} // namespace

CreditsScreen::CreditsScreen(const ScreenContext &context, CreditsInfo info, QWidget *parent)
    : QWidget(parent)
    , m_opener(context.opener)
    , m_site(context.site)
    , m_info(std::move(info)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 12);
    layout->setSpacing(8);

    auto *heart = new SymbolLabel(QStringLiteral("heart.fill"), 36, NamedColor::pink, this);
    heart->setGradient(NamedColor::pink, NamedColor::red);
    layout->addWidget(heart, 0, Qt::AlignHCenter);
    auto *title = new ThemedLabel(QStringLiteral("Credits"), FontRole::title, std::nullopt, this);
    title->setFontRole(FontRole::title, QFont::Bold);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(new Divider(this));

    auto *scroll = new FitScrollArea(this);
    scroll->setObjectName(QStringLiteral("creditsScrollArea"));
    scroll->setContent(buildCards());
    layout->addWidget(scroll, 1);

    auto *back = new SymbolButton(QStringLiteral("Back to Settings"), this);
    back->setObjectName(QStringLiteral("backToSettingsButton"));
    back->setSymbol(QStringLiteral("chevron.left"), 11);
    back->setFontRole(FontRole::caption);
    back->setTextColor(NamedColor::accent);
    back->setSpacing(4);
    back->setPadding({6, 4, 6, 4});
    connect(back, &SymbolButton::clicked, this, &CreditsScreen::backRequested);
    layout->addWidget(back, 0, Qt::AlignHCenter);

    followReduceTransparency(*this, context.settings);
}

QWidget *CreditsScreen::buildCards() {
    auto *cards = new QWidget;
    auto *layout = new QVBoxLayout(cards);
    layout->setContentsMargins(16, 4, 16, 4);
    layout->setSpacing(14);

    QVBoxLayout *body = nullptr;
    layout->addWidget(makeCard(QStringLiteral("makerCardWidget"), QStringLiteral("hammer.fill"),
                               NamedColor::orange, NamedColor::orange, QStringLiteral("Created by"),
                               &body));
    const TornContributor &developer = m_info.developer;
    auto *developerLink =
        makeLink(QStringLiteral("developerLinkButton"), developer.name, QFont::Bold);
    connect(developerLink, &SymbolButton::clicked, this,
            [this] { openTornProfile(m_info.developer.tornID.value_or(0)); });
    developerLink->setEnabled(developer.tornID.has_value());
    body->addWidget(developerLink);

    layout->addWidget(makeCard(QStringLiteral("thanksCardWidget"), QStringLiteral("star.fill"),
                               NamedColor::yellow, NamedColor::secondary,
                               QStringLiteral("Special Thanks"), &body));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    for (qsizetype i = 0; i < m_info.specialThanks.size(); ++i) {
        const TornContributor &person = m_info.specialThanks.at(i);
        const QString name = QStringLiteral("contributor%1").arg(i);
        if (person.tornID) {
            auto *link = makeLink(name + QStringLiteral("LinkButton"), person.name, QFont::Normal);
            const qint64 id = *person.tornID;
            connect(link, &SymbolButton::clicked, this, [this, id] { openTornProfile(id); });
            rows->addWidget(link);
        } else {
            auto *plain = new ThemedLabel(person.name, FontRole::caption, NamedColor::primary);
            plain->setObjectName(name + QStringLiteral("Label"));
            rows->addWidget(plain);
        }
    }
    body->addLayout(rows);

    layout->addWidget(makeCard(QStringLiteral("factionCardWidget"), QStringLiteral("shield.fill"),
                               NamedColor::blue, NamedColor::secondary, QStringLiteral("Faction"),
                               &body));
    auto *faction = makeLink(QStringLiteral("factionLinkButton"), m_info.factionName, QFont::Bold);
    connect(faction, &SymbolButton::clicked, this, [this] { openFaction(m_info.factionID); });
    body->addWidget(faction);

    layout->addWidget(makeCard(QStringLiteral("companyCardWidget"),
                               QStringLiteral("building.2.fill"), NamedColor::purple,
                               NamedColor::secondary, QStringLiteral("Company"), &body));
    auto *company = makeLink(QStringLiteral("companyLinkButton"), m_info.companyName, QFont::Bold);
    connect(company, &SymbolButton::clicked, this, [this] { openCompany(m_info.companyOwnerID); });
    body->addWidget(company);

    layout->addStretch(1);
    return cards;
}

RoundedPanel *CreditsScreen::makeCard(const QString &objectName, const QString &symbol,
                                      NamedColor symbolColor, NamedColor tint,
                                      const QString &heading, QVBoxLayout **body) {
    auto *card = new RoundedPanel;
    card->setObjectName(objectName);
    card->setCornerRadius(8);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolLabel(symbol, headingSymbolSize, symbolColor));
    auto *title = new ThemedLabel(heading, FontRole::subheadline);
    title->setFontRole(FontRole::subheadline, QFont::Bold);
    header->addWidget(title);
    header->addStretch(1);
    layout->addLayout(header);

    card->setFill(ThemeFill::tint(tint, TintRole::cardFill));
    *body = layout;
    return card;
}

SymbolButton *CreditsScreen::makeLink(const QString &objectName, const QString &name,
                                      QFont::Weight weight) {
    auto *link = new LinkButton(name);
    link->setObjectName(objectName);
    link->setFontRole(FontRole::caption, weight);
    link->setOutbound(linkArrowSize);
    return link;
}

void CreditsScreen::openTornProfile(qint64 id) {
    openIfValid(m_opener, m_site.profile(id));
}

void CreditsScreen::openFaction(qint64 id) {
    openIfValid(m_opener, m_site.faction(id));
}

void CreditsScreen::openCompany(qint64 id) {
    openIfValid(m_opener, m_site.company(id));
}

} // namespace quillmere
