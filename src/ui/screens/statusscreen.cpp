#include "ui/screens/statusscreen.h"

#include "core/api/tornsite.h"
#include "core/services/urlopener.h"
#include "core/state/appstate.h"
#include "core/state/shortcutsmanager.h"
#include "core/util/clock.h"
#include "ui/widgets/accessiblevalue.h"
#include "ui/widgets/busyindicator.h"
#include "ui/widgets/chainview.h"
#include "ui/widgets/cooldownitem.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/eventsview.h"
#include "ui/widgets/fitscrollarea.h"
#include "ui/widgets/livecooldownitem.h"
#include "ui/widgets/livetick.h"
#include "ui/widgets/progressbarview.h"
#include "ui/widgets/roundedpanel.h"
#include "ui/widgets/statusbadgesview.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillmere {

namespace {

constexpr int defaultPadding = 16;
constexpr int sectionSpacing = 12;
constexpr int refreshBox = 20;
// A standard spinner is about 20 px; the header's is scaled to 60 %.
constexpr int smallSpinner = 12;

struct BarSpec {
    const char *label;
    NamedColor color;
    const char *icon;
    const char *objectName;
};

constexpr BarSpec barSpecs[] = {
    {"Energy", NamedColor::green, "bolt.fill", "energyBarWidget"},
    {"Nerve", NamedColor::red, "flame.fill", "nerveBarWidget"},
    {"Happy", NamedColor::yellow, "face.smiling.fill", "happyBarWidget"},
    {"Life", NamedColor::blue, "heart.fill", "lifeBarWidget"},
};

const char *const cooldownLabels[] = {"Drug", "Medical", "Booster"};

int captionSymbolSize() {
    return quillmere::font(FontRole::caption).pixelSize();
}

QVBoxLayout *addSlot(QVBoxLayout &column) {
    auto *slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    slot->setSpacing(0);
    column.addLayout(slot);
    return slot;
}

template <typename T> void showIfBuilt(T *section, bool visible) {
    if (section)
        section->setVisible(visible);
}

ThemedLabel *sectionTitle(const QString &text, QWidget *parent) {
    auto *title = new ThemedLabel(text, FontRole::caption, NamedColor::secondary, parent);
    title->setFontRole(FontRole::caption, QFont::Bold);
    return title;
}

} // namespace

StatusScreen::StatusScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new FitScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("statusScrollArea"));
    outer->addWidget(m_scroll);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
    column->setSpacing(sectionSpacing);

    column->addWidget(buildHeader());
    m_errorSlot = addSlot(*column);
    m_badgesSlot = addSlot(*column);
    m_chainSlot = addSlot(*column);
    m_travelSlot = addSlot(*column);
    column->addWidget(buildBars());
    column->addWidget(buildCooldowns());
    m_messagesSlot = addSlot(*column);
    m_events = new EventsView(content);
    column->addWidget(m_events);
    column->addWidget(buildQuickLinks());
    column->addStretch(1);
    m_scroll->setContent(content);

    AppState &state = m_context.state;
    // A reply changes the data and then its times, one signal each: one sync once all are in.
    connect(&state, &AppState::dataChanged, this, &StatusScreen::scheduleSync);
    connect(&state, &AppState::lastUpdatedChanged, this, &StatusScreen::scheduleSync);
    connect(&state, &AppState::lastFetchTimeChanged, this, &StatusScreen::scheduleSync);
    connect(&state, &AppState::errorMsgChanged, this, &StatusScreen::syncError);
    connect(&state, &AppState::isLoadingChanged, this, &StatusScreen::syncLoading);
    connect(&state, &AppState::travelSecondsRemainingChanged, this,
            &StatusScreen::syncTravelCountdown);
    connect(&m_context.shortcuts, &ShortcutsManager::shortcutsChanged, this,
            &StatusScreen::syncQuickLinks);

    syncLoading();
    syncError();
    syncQuickLinks();
    sync();
}

QString StatusScreen::quickLinkAccessibleName(const QString &name) {
    return name + QStringLiteral(" quick link");
}

QWidget *StatusScreen::buildHeader() {
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    m_nameBlock = new QWidget(header);
    auto *names = new QVBoxLayout(m_nameBlock);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(2);
    m_nameLabel = new ThemedLabel(QString(), FontRole::headline, std::nullopt, m_nameBlock);
    m_nameLabel->setObjectName(QStringLiteral("playerNameLabel"));
    m_idLabel = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, m_nameBlock);
    m_idLabel->setObjectName(QStringLiteral("playerIdLabel"));
    names->addWidget(m_nameLabel);
    names->addWidget(m_idLabel);
    row->addWidget(m_nameBlock);

    m_fallbackTitle =
        new ThemedLabel(QStringLiteral("Torn Status"), FontRole::headline, std::nullopt, header);
    m_fallbackTitle->setObjectName(QStringLiteral("statusTitleLabel"));
    row->addWidget(m_fallbackTitle);
    row->addStretch(1);

    // The button and the spinner share one fixed box, so the header never shifts.
    auto *box = new QWidget(header);
    box->setFixedSize(refreshBox, refreshBox);
    auto *stack = new QHBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    m_refreshButton = new SymbolButton(QString(), box);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_refreshButton->setAccessibleName(QStringLiteral("Refresh"));
    m_refreshButton->setToolTip(QStringLiteral("Refresh"));
    m_refreshButton->setSymbol(QStringLiteral("arrow.clockwise"), 14, NamedColor::secondary);
    m_refreshButton->setFixedSize(refreshBox, refreshBox);
    connect(m_refreshButton, &SymbolButton::clicked, this,
            [this] { m_context.state.refreshNow(); });
    m_spinner = new BusyIndicator(smallSpinner, box);
    m_spinner->setObjectName(QStringLiteral("refreshBusyIndicator"));
    m_spinner->setAccessibleName(QStringLiteral("Refreshing"));
    stack->addWidget(m_refreshButton);
    stack->addWidget(m_spinner, 0, Qt::AlignCenter);
    row->addWidget(box, 0, Qt::AlignVCenter);
    return header;
}

QWidget &StatusScreen::errorRow() {
    if (m_errorRow)
        return *m_errorRow;
    m_errorRow = new QWidget;
    m_errorRow->setObjectName(QStringLiteral("errorRowWidget"));
    auto *row = new QHBoxLayout(m_errorRow);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(6);
    row->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                   captionSymbolSize(), NamedColor::orange, m_errorRow),
                   0, Qt::AlignTop);
    m_errorLabel = new ThemedLabel(QString(), FontRole::caption, NamedColor::secondary, m_errorRow);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setWordWrap(true);
    row->addWidget(m_errorLabel, 1);
    m_errorSlot->addWidget(m_errorRow);
    return *m_errorRow;
}

StatusBadgesView &StatusScreen::badges() {
    if (!m_badges) {
        m_badges = new StatusBadgesView(m_context.tick);
        m_badges->setObjectName(QStringLiteral("statusBadgesWidget"));
        m_badgesSlot->addWidget(m_badges);
    }
    return *m_badges;
}

ChainView &StatusScreen::chain() {
    if (!m_chain) {
        m_chain = new ChainView(m_context.tick);
        m_chain->setObjectName(QStringLiteral("chainViewWidget"));
        m_chainSlot->addWidget(m_chain);
    }
    return *m_chain;
}

RoundedPanel &StatusScreen::travelCard() {
    if (m_travelCard)
        return *m_travelCard;
    m_travelCard = new RoundedPanel;
    m_travelCard->setObjectName(QStringLiteral("travelCardWidget"));
    m_travelCard->setFill(ThemeFill::tint(NamedColor::blue, TintRole::softFill));
    m_travelCard->setCornerRadius(8);
    makeValueAccessible(*m_travelCard, QAccessible::StaticText);
    auto *column = new QVBoxLayout(m_travelCard);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);

    auto *first = new QHBoxLayout;
    first->setSpacing(4);
    first->addWidget(new SymbolLabel(QStringLiteral("airplane"), captionSymbolSize(),
                                     NamedColor::blue, m_travelCard));
    m_travelTitle = new ThemedLabel(QString(), FontRole::caption, std::nullopt, m_travelCard);
    m_travelTitle->setObjectName(QStringLiteral("travelTitleLabel"));
    m_travelTitle->setFontRole(FontRole::caption, QFont::Bold);
    first->addWidget(m_travelTitle);
    first->addStretch(1);
    column->addLayout(first);

    m_travelArrivalRow = new QWidget(m_travelCard);
    auto *second = new QHBoxLayout(m_travelArrivalRow);
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(4);
    second->addWidget(new ThemedLabel(QStringLiteral("Arriving in:"), FontRole::caption2,
                                      NamedColor::secondary, m_travelArrivalRow));
    m_travelCountdown =
        new ThemedLabel(QString(), FontRole::caption, NamedColor::blue, m_travelArrivalRow);
    m_travelCountdown->setObjectName(QStringLiteral("travelCountdownLabel"));
    second->addWidget(m_travelCountdown);
    second->addStretch(1);
    column->addWidget(m_travelArrivalRow);
    m_travelSlot->addWidget(m_travelCard);
    return *m_travelCard;
}

QWidget *StatusScreen::buildBars() {
    m_bars = new QWidget;
    m_bars->setObjectName(QStringLiteral("barsWidget"));
    auto *column = new QVBoxLayout(m_bars);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const BarSpec &spec : barSpecs) {
        auto *bar = new ProgressBarView(QString::fromLatin1(spec.label), spec.color,
                                        QString::fromLatin1(spec.icon), m_context.tick, m_bars);
        bar->setObjectName(QString::fromLatin1(spec.objectName));
        column->addWidget(bar);
        m_barViews.append(bar);
    }
    return m_bars;
}

QWidget *StatusScreen::buildCooldowns() {
    m_cooldowns = new QWidget;
    m_cooldowns->setObjectName(QStringLiteral("cooldownsWidget"));
    auto *column = new QVBoxLayout(m_cooldowns);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new Divider(m_cooldowns));
    column->addWidget(sectionTitle(QStringLiteral("Cooldowns"), m_cooldowns));

    // The live row once the poll time is known, which is nearly always; the still one before.
    m_liveCooldownRow = new QWidget(m_cooldowns);
    auto *liveRow = new QHBoxLayout(m_liveCooldownRow);
    liveRow->setContentsMargins(0, 0, 0, 0);
    liveRow->setSpacing(16);
    for (const char *label : cooldownLabels) {
        const QString text = QString::fromLatin1(label);
        auto *live = new LiveCooldownItem(text, m_context.tick, m_liveCooldownRow);
        live->setObjectName(text.toLower() + QStringLiteral("LiveCooldownWidget"));
        liveRow->addWidget(live, 1);
        m_liveCooldowns.append(live);
    }
    column->addWidget(m_liveCooldownRow);
    m_cooldownColumn = column;
    return m_cooldowns;
}

QWidget &StatusScreen::staticCooldownRow() {
    if (m_staticCooldownRow)
        return *m_staticCooldownRow;
    m_staticCooldownRow = new QWidget;
    auto *row = new QHBoxLayout(m_staticCooldownRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    for (const char *label : cooldownLabels) {
        const QString text = QString::fromLatin1(label);
        auto *still = new CooldownItem(text, m_staticCooldownRow);
        still->setObjectName(text.toLower() + QStringLiteral("CooldownWidget"));
        row->addWidget(still, 1);
        m_staticCooldowns.append(still);
    }
    // Above the live row, after the divider and the title.
    m_cooldownColumn->insertWidget(m_cooldownColumn->indexOf(m_liveCooldownRow),
                                   m_staticCooldownRow);
    return *m_staticCooldownRow;
}

SymbolButton &StatusScreen::messagesButton() {
    if (m_messagesButton)
        return *m_messagesButton;
    m_messagesButton = new SymbolButton(QString());
    m_messagesButton->setObjectName(QStringLiteral("messagesButton"));
    m_messagesButton->setSymbol(QStringLiteral("envelope.fill"), captionSymbolSize(),
                                NamedColor::blue);
    m_messagesButton->setFontRole(FontRole::caption);
    m_messagesButton->setPadding({10, 6, 10, 6});
    m_messagesButton->setFill(ThemeFill::tint(NamedColor::blue, TintRole::softFill));
    m_messagesButton->setCornerRadius(6);
    m_messagesButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(m_messagesButton, &SymbolButton::clicked, this, [this] {
        if (const auto url = m_context.site.messages())
            m_context.opener.open(*url);
    });
    m_messagesSlot->addWidget(m_messagesButton, 0, Qt::AlignLeft);
    return *m_messagesButton;
}

QWidget *StatusScreen::buildQuickLinks() {
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("quickLinksWidget"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new Divider(section));
    column->addWidget(sectionTitle(QStringLiteral("Quick Links"), section));
    m_linksGrid = new QGridLayout;
    m_linksGrid->setVerticalSpacing(8);
    m_linksGrid->setHorizontalSpacing(8);
    for (int c = 0; c < 4; ++c)
        m_linksGrid->setColumnStretch(c, 1);
    column->addLayout(m_linksGrid);
    return section;
}

QDateTime StatusScreen::fetchTime() const {
    // lastUpdated also moves when a reply could not be read; the data shown is from the last
    // applied reply, whose arrival is lastFetchTime.
    const QDateTime fetched = m_context.state.lastFetchTime();
    return fetched.isValid() ? fetched : m_context.state.lastUpdated();
}

void StatusScreen::scheduleSync() {
    if (m_syncPending)
        return;
    m_syncPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_syncPending = false;
            sync();
        },
        Qt::QueuedConnection);
}

void StatusScreen::sync() {
    const AppState &state = m_context.state;
    const auto &reply = state.data();
    const QDateTime now = m_context.clock.now();
    const bool haveTime = state.lastUpdated().isValid();

    syncHeader();

    const bool badged = reply && reply->status && StatusBadgesView::showsBadge(*reply->status, now);
    if (badged)
        badges().setStatus(*reply->status, now);
    showIfBuilt(m_badges, badged);

    const bool chained = reply && reply->chain && haveTime &&
                         ChainView::modeFor(reply->chain) != ChainView::Mode::none;
    if (chained || m_chain)
        chain().setChain(chained ? reply->chain : std::nullopt, fetchTime());
    showIfBuilt(m_chain, chained);

    const std::optional<Travel> travel = reply ? reply->travel : std::nullopt;
    const bool flying = travel && travel->isTraveling();
    const bool abroad = travel && travel->isAbroad();
    if (flying || abroad) {
        const QString destination = travel->destination.value_or(QStringLiteral("Unknown"));
        const QString title =
            (flying ? QStringLiteral("Traveling to ") : QStringLiteral("In ")) + destination;
        travelCard();
        m_travelTitle->setText(title);
        m_travelCard->setAccessibleName(title);
        m_travelArrivalRow->setVisible(flying);
        syncTravelCountdown();
    }
    showIfBuilt(m_travelCard, flying || abroad);

    const std::optional<Bars> bars = reply ? reply->bars() : std::nullopt;
    if (bars) {
        const Bar *values[] = {&bars->energy, &bars->nerve, &bars->happy, &bars->life};
        for (int i = 0; i < 4; ++i) {
            m_barViews[i]->setValues(values[i]->current, values[i]->maximum, values[i]->fulltime,
                                     fetchTime());
        }
    }
    m_bars->setVisible(bars.has_value());

    const Cooldowns *cooldowns = reply && reply->cooldowns ? &*reply->cooldowns : nullptr;
    if (cooldowns) {
        const qint64 seconds[] = {cooldowns->drug, cooldowns->medical, cooldowns->booster};
        if (!haveTime)
            staticCooldownRow();
        for (int i = 0; i < 3; ++i) {
            if (haveTime)
                m_liveCooldowns[i]->setCooldown(seconds[i], fetchTime());
            else
                m_staticCooldowns[i]->setSeconds(seconds[i]);
        }
    }
    showIfBuilt(m_staticCooldownRow, !haveTime);
    m_liveCooldownRow->setVisible(haveTime);
    m_cooldowns->setVisible(cooldowns != nullptr);

    const qint64 unread = reply ? reply->unreadMessagesCount() : 0;
    if (unread >= 1) {
        const QString text = QString::number(unread) + QStringLiteral(" unread messages");
        SymbolButton &button = messagesButton();
        if (button.text() != text) {
            button.setText(text);
            button.setAccessibleName(text);
        }
    }
    showIfBuilt(m_messagesButton, unread >= 1);

    const QList<TornEvent> events = reply ? reply->recentEvents() : QList<TornEvent>{};
    if (!events.isEmpty())
        m_events->setEvents(events, now);
    m_events->setVisible(!events.isEmpty());
}

void StatusScreen::syncHeader() {
    const auto &reply = m_context.state.data();
    const bool named = reply && reply->name && reply->playerId;
    if (named) {
        m_nameLabel->setText(*reply->name);
        m_idLabel->setText(QLatin1Char('[') + QString::number(*reply->playerId) + QLatin1Char(']'));
    }
    m_nameBlock->setVisible(named);
    m_fallbackTitle->setVisible(!named);
}

void StatusScreen::syncLoading() {
    const bool loading = m_context.state.isLoading();
    QWidget *shown = loading ? static_cast<QWidget *>(m_spinner) : m_refreshButton;
    QWidget *hidden = loading ? static_cast<QWidget *>(m_refreshButton) : m_spinner;
    shown->setVisible(true);
    // Hiding the focused widget would hand focus to the next one down the screen and scroll
    // there; the keyboard stays in the header's box instead.
    if (hidden->hasFocus())
        shown->setFocus(Qt::OtherFocusReason);
    hidden->setVisible(false);
}

void StatusScreen::syncError() {
    const auto &error = m_context.state.errorMsg();
    if (error) {
        errorRow();
        m_errorLabel->setText(*error);
    }
    showIfBuilt(m_errorRow, error.has_value());
}

void StatusScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    syncTravelCountdown();
}

void StatusScreen::syncTravelCountdown() {
    // The flight countdown changes every second even while the panel is hidden; a hidden
    // screen catches up when it is shown again.
    if (!isVisible() || !m_travelCard)
        return;
    const QString text = CooldownItem::formatTime(m_context.state.travelSecondsRemaining());
    setTickingText(*m_travelCountdown, text);
    const auto &reply = m_context.state.data();
    const bool flying = reply && reply->travel && reply->travel->isTraveling();
    setAccessibleValue(*m_travelCard, flying ? text : QString());
}

void StatusScreen::syncQuickLinks() {
    const QList<KeyboardShortcut> &shortcuts = m_context.shortcuts.shortcuts();
    qDeleteAll(m_linkButtons);
    m_linkButtons.clear();
    for (int i = 0; i < shortcuts.size(); ++i) {
        const KeyboardShortcut &shortcut = shortcuts.at(i);
        auto *button = new SymbolButton(shortcut.name);
        button->setObjectName(QStringLiteral("quickLinkButton"));
        button->setFontRole(FontRole::caption2);
        button->setPadding({6, 4, 6, 4});
        button->setFill(ThemeFill::tint(NamedColor::accent, TintRole::softFill));
        button->setCornerRadius(4);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setMinimumWidth(10);
        // Told apart from the tabs of the same name ("Travel", "Faction").
        button->setAccessibleName(quickLinkAccessibleName(shortcut.name));
        button->setToolTip(shortcut.name);
        const QString url = shortcut.url;
        connect(button, &SymbolButton::clicked, this,
                [this, url] { m_context.shortcuts.openURL(url); });
        m_linksGrid->addWidget(button, i / 4, i % 4);
        m_linkButtons.append(button);
    }
}

} // namespace quillmere
