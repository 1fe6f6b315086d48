#include "ui/screens/travelscreen.h"

#include "core/api/tornsite.h"
#include "core/model/torndestination.h"
#include "core/services/urlopener.h"
#include "core/state/appstate.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/fitscrollarea.h"
#include "ui/widgets/flyingstatusview.h"
#include "ui/widgets/roundedpanel.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/tilebutton.h"
#include "ui/widgets/toggleswitch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quillmere {

namespace {

constexpr int defaultPadding = 16;

int symbolSizeFor(FontRole role) {
    return quillmere::font(role).pixelSize();
}

// A section title: symbol and bold subheadline, both secondary.
QWidget *sectionTitle(const QString &symbol, const QString &text, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(
        new SymbolLabel(symbol, symbolSizeFor(FontRole::subheadline), NamedColor::secondary, row));
    auto *title = new ThemedLabel(text, FontRole::subheadline, NamedColor::secondary, row);
    title->setFontRole(FontRole::subheadline, QFont::Bold);
    layout->addWidget(title);
    layout->addStretch(1);
    return row;
}

// Symbol, then a headline over a secondary caption, for the status cards.
QHBoxLayout *cardHeader(const QString &symbol, NamedColor color, ThemedLabel *&title,
                        const QString &titleText, const QString &subtitle, QWidget *parent) {
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new SymbolLabel(symbol, symbolSizeFor(FontRole::title2), color, parent));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title = new ThemedLabel(titleText, FontRole::headline, std::nullopt, parent);
    texts->addWidget(title);
    texts->addWidget(new ThemedLabel(subtitle, FontRole::caption, NamedColor::secondary, parent));
    row->addLayout(texts);
    row->addStretch(1);
    return row;
}

RoundedPanel *statusCard(NamedColor color, const QString &objectName) {
    auto *card = new RoundedPanel;
    card->setObjectName(objectName);
    card->setFill(ThemeFill::tint(color, TintRole::softFill));
    card->setCornerRadius(12);
    return card;
}

ThemedLabel *faceLabel(const QString &text, FontRole role, std::optional<NamedColor> color,
                       QWidget *parent) {
    auto *label = new ThemedLabel(text, role, color, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

TravelScreen::TravelScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new FitScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("travelScrollArea"));
    outer->addWidget(m_scroll);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
    column->setSpacing(16);
    column->addWidget(buildHomeCard());
    column->addWidget(buildAbroadCard());
    m_flyingCard = new FlyingStatusView(content);
    column->addWidget(m_flyingCard);
    column->addWidget(new Divider(content));
    column->addWidget(buildQuickTravel());
    column->addWidget(buildAlerts());
    column->addWidget(buildQuickActions());
    column->addStretch(1);
    m_scroll->setContent(content);

    AppState &state = m_context.state;
    connect(&state, &AppState::dataChanged, this, &TravelScreen::sync);
    connect(&state, &AppState::travelSecondsRemainingChanged, this, &TravelScreen::syncCountdown);
    connect(&state, &AppState::travelNotificationSettingsChanged, this, &TravelScreen::syncAlerts);
    syncAlerts();
    sync();
}

void TravelScreen::openPage(const std::optional<QUrl> &url) {
    if (url)
        m_context.opener.open(*url);
}

QWidget *TravelScreen::buildHomeCard() {
    m_homeCard = statusCard(NamedColor::green, QStringLiteral("homeCardWidget"));
    auto *layout = new QVBoxLayout(m_homeCard);
    layout->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
    ThemedLabel *title = nullptr;
    layout->addLayout(cardHeader(QStringLiteral("house.fill"), NamedColor::green, title,
                                 QStringLiteral("In Torn City"), QStringLiteral("Ready to travel"),
                                 m_homeCard));
    return m_homeCard;
}

QWidget *TravelScreen::buildAbroadCard() {
    m_abroadCard = statusCard(NamedColor::orange, QStringLiteral("abroadCardWidget"));
    auto *layout = new QVBoxLayout(m_abroadCard);
    layout->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
    layout->setSpacing(8);
    layout->addLayout(cardHeader(QStringLiteral("globe"), NamedColor::orange, m_abroadTitle,
                                 QString(), QStringLiteral("Currently abroad"), m_abroadCard));
    m_abroadTitle->setObjectName(QStringLiteral("abroadTitleLabel"));

    auto *back = new SymbolButton(QStringLiteral("Return to Torn"), m_abroadCard);
    back->setObjectName(QStringLiteral("returnToTornButton"));
    back->setSymbol(QStringLiteral("airplane.departure"), symbolSizeFor(FontRole::subheadline));
    back->setFontRole(FontRole::subheadline, QFont::Bold);
    back->setTextColor(NamedColor::white);
    back->setFill(ThemeFill::solid(NamedColor::orange));
    back->setCornerRadius(8);
    back->setPadding({8, 8, 8, 8});
    back->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(back, &SymbolButton::clicked, this,
            [this] { openPage(m_context.site.travelAgency()); });
    layout->addWidget(back);
    return m_abroadCard;
}

QWidget *TravelScreen::buildQuickTravel() {
    m_quickTravel = new QWidget;
    m_quickTravel->setObjectName(QStringLiteral("quickTravelWidget"));
    auto *column = new QVBoxLayout(m_quickTravel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        sectionTitle(QStringLiteral("map.fill"), QStringLiteral("Quick Travel"), m_quickTravel));

    const ThemeFill accent = ThemeFill::tint(NamedColor::accent, TintRole::softFill);
    m_returnHome = new TileButton(TileButton::Direction::row, accent, 8, m_quickTravel);
    m_returnHome->setObjectName(QStringLiteral("returnHomeButton"));
    m_returnHome->setAccessibleName(QStringLiteral("Return Home"));
    m_returnHome->faceLayout()->setContentsMargins(8, 10, 8, 10);
    m_returnHome->faceLayout()->addStretch(1);
    m_returnHome->addToFace(
        faceLabel(QStringLiteral("Torn"), FontRole::caption, std::nullopt, m_returnHome));
    m_returnHome->addToFace(
        faceLabel(QStringLiteral("Return Home"), FontRole::caption, std::nullopt, m_returnHome));
    m_returnHome->faceLayout()->addStretch(1);
    connect(m_returnHome, &TileButton::clicked, this,
            [this] { openPage(m_context.site.travelAgency()); });
    column->addWidget(m_returnHome);

    m_destinationGrid = new QWidget(m_quickTravel);
    m_destinationGrid->setObjectName(QStringLiteral("destinationGridWidget"));
    auto *grid = new QGridLayout(m_destinationGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int index = 0;
    for (const TornDestination destination : allTornDestinations) {
        auto *button = new TileButton(TileButton::Direction::column, accent, 8, m_destinationGrid);
        const QString name = toString(destination);
        button->setObjectName(QStringLiteral("destinationButton"));
        button->setAccessibleName(name);
        button->setMinimumWidth(10);
        button->faceLayout()->setContentsMargins(4, 8, 4, 8);
        auto *nameRow = new QWidget(button);
        auto *nameLayout = new QHBoxLayout(nameRow);
        nameLayout->setContentsMargins(0, 0, 0, 0);
        nameLayout->setSpacing(4);
        nameLayout->addStretch(1);
        auto *flag = new ThemedLabel(QString(), FontRole::title3, std::nullopt, nameRow);
        flag->setTextFormat(Qt::RichText);
        flag->setText(withEmojiFont(quillmere::flag(destination)));
        flag->setAccessibleName(quillmere::flag(destination));
        nameLayout->addWidget(flag);
        nameLayout->addWidget(new ThemedLabel(name, FontRole::caption, std::nullopt, nameRow));
        nameLayout->addStretch(1);
        button->addToFace(nameRow);
        const QString flight = QStringLiteral("~") + flightTimeFormatted(destination);
        button->addToFace(faceLabel(flight, FontRole::caption2, NamedColor::secondary, button));
        button->setToolTip(name + QLatin1Char(' ') + flight);
        // Every destination is booked on the same page, which asks where to.
        connect(button, &TileButton::clicked, this,
                [this] { openPage(m_context.site.travelAgency()); });
        grid->addWidget(button, index / 2, index % 2);
        ++index;
    }
    column->addWidget(m_destinationGrid);
    column->addWidget(new Divider(m_quickTravel));
    return m_quickTravel;
}

QWidget *TravelScreen::buildAlerts() {
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("alertsWidget"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        sectionTitle(QStringLiteral("bell.fill"), QStringLiteral("Pre-Arrival Alerts"), section));
    auto *box = new RoundedPanel(section);
    box->setObjectName(QStringLiteral("alertsBoxWidget"));
    box->setFill(ThemeFill::tint(NamedColor::secondary, TintRole::softFill));
    box->setCornerRadius(8);
    m_alertsLayout = new QVBoxLayout(box);
    m_alertsLayout->setContentsMargins(defaultPadding, defaultPadding, defaultPadding,
                                       defaultPadding);
    m_alertsLayout->setSpacing(8);
    column->addWidget(box);
    return section;
}

QWidget *TravelScreen::buildQuickActions() {
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("quickActionsWidget"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        sectionTitle(QStringLiteral("link"), QStringLiteral("Quick Actions"), section));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    const struct {
        const char *symbol;
        const char *text;
        const char *objectName;
        std::optional<QUrl> page;
    } actions[] = {
        {"airplane.departure", "Travel Agency", "travelAgencyButton",
         m_context.site.travelAgency()},
        {"storefront", "Abroad", "abroadMarketButton", m_context.site.itemMarket()},
    };
    for (const auto &action : actions) {
        auto *button = new SymbolButton(QString::fromLatin1(action.text), section);
        button->setObjectName(QString::fromLatin1(action.objectName));
        button->setSymbol(QString::fromLatin1(action.symbol), symbolSizeFor(FontRole::caption));
        button->setFontRole(FontRole::caption);
        button->setPadding({4, 8, 4, 8});
        button->setFill(ThemeFill::tint(NamedColor::accent, TintRole::softFill));
        button->setCornerRadius(6);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        const std::optional<QUrl> page = action.page;
        connect(button, &SymbolButton::clicked, this, [this, page] { openPage(page); });
        row->addWidget(button, 1);
    }
    column->addLayout(row);
    return section;
}

void TravelScreen::sync() {
    const auto &reply = m_context.state.data();
    const std::optional<Travel> travel = reply ? reply->travel : std::nullopt;
    const bool flying = travel && travel->isTraveling();
    const bool abroad = travel && !flying && travel->isAbroad();
    if (flying) {
        m_flyingCard->setFlight(travel->destination.value_or(QStringLiteral("Unknown")),
                                travel->timestamp.value_or(0), travel->departed.value_or(0));
        syncCountdown();
    }
    if (abroad)
        m_abroadTitle->setText(QStringLiteral("In ") +
                               travel->destination.value_or(QStringLiteral("Unknown")));
    m_flyingCard->setVisible(flying);
    m_abroadCard->setVisible(abroad);
    m_homeCard->setVisible(!flying && !abroad);

    m_quickTravel->setVisible(travel && !flying);
    m_returnHome->setVisible(abroad);
    m_destinationGrid->setVisible(!abroad);
}

void TravelScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    syncCountdown();
}

void TravelScreen::syncCountdown() {
    // The flight countdown changes every second even while the panel is hidden; a hidden
    // screen catches up when it is shown again.
    if (!isVisible())
        return;
    m_flyingCard->setSecondsRemaining(m_context.state.travelSecondsRemaining());
}

void TravelScreen::syncAlerts() {
    const QList<TravelNotificationSetting> &settings = m_context.state.travelNotificationSettings();
    QStringList ids;
    for (const auto &setting : settings)
        ids << setting.id;
    // Toggling a switch only changes its value; rows are rebuilt only when the list changes.
    if (ids != m_alertIds) {
        while (QLayoutItem *item = m_alertsLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_alertSwitches.clear();
        auto *box = m_alertsLayout->parentWidget();
        for (const auto &setting : settings) {
            auto *row = new QWidget(box);
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *label =
                new ThemedLabel(setting.displayName(), FontRole::subheadline, std::nullopt, row);
            layout->addWidget(label);
            layout->addStretch(1);
            auto *toggle = new ToggleSwitch(row);
            toggle->setObjectName(setting.id + QStringLiteral("Switch"));
            toggle->setAccessibleName(setting.displayName());
            label->setBuddy(toggle);
            const QString id = setting.id;
            connect(toggle, &ToggleSwitch::toggled, this, [this, id](bool on) {
                for (const auto &current : m_context.state.travelNotificationSettings()) {
                    if (current.id == id) {
                        TravelNotificationSetting changed = current;
                        changed.enabled = on;
                        m_context.state.updateTravelNotificationSetting(changed);
                        return;
                    }
                }
            });
            layout->addWidget(toggle);
            m_alertsLayout->addWidget(row);
            m_alertSwitches.append(toggle);
        }
        m_alertIds = ids;
    }
    for (int i = 0; i < settings.size(); ++i) {
        const QSignalBlocker blocker(m_alertSwitches[i]);
        m_alertSwitches[i]->setChecked(settings[i].enabled);
    }
}

} // namespace quillmere
