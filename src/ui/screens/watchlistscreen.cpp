#include "ui/screens/watchlistscreen.h"

#include "core/api/tornsite.h"
#include "core/services/urlopener.h"
#include "core/state/appstate.h"
#include "core/state/itemcatalog.h"
#include "core/state/watchlist.h"
#include "ui/screens/accountscreenparts.h"
#include "ui/screens/pagelinks.h"
#include "ui/widgets/catalogmatchlist.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/roundedpanel.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/watchlistpricerow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillmere {

namespace {

SymbolButton *headerButton(const QString &objectName, const QString &accessibleName,
                           QWidget *parent) {
    auto *button = new SymbolButton(QString(), parent);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setPadding({2, 2, 2, 2});
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

const QList<WatchlistScreen::PopularItem> &WatchlistScreen::popularItems() {
    static const QList<PopularItem> items{
        {"Xanax", 206},     {"FHC", 367},          {"Donator Pack", 617},
        {"Drug Pack", 370}, {"Energy Drink", 261}, {"First Aid Kit", 68},
    };
    return items;
}

WatchlistScreen::WatchlistScreen(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("watchlistScreen"));
    QVBoxLayout *column = accountScreenColumn(this);
    column->addWidget(buildHeader());
    column->addWidget(buildAddPanel());
    column->addWidget(buildEmptyState());
    m_items = new QWidget(this);
    m_items->setObjectName(QStringLiteral("watchlistItemsWidget"));
    m_itemsLayout = new QVBoxLayout(m_items);
    m_itemsLayout->setContentsMargins(0, 0, 0, 0);
    m_itemsLayout->setSpacing(12);
    column->addWidget(m_items);
    column->addWidget(new Divider(this));
    column->addWidget(shortcutRow(
        {
            {QStringLiteral("Item Market"), QStringLiteral("bag.fill"), NamedColor::blue,
             m_context.site.itemMarket(), QStringLiteral("itemMarketButton")},
            {QStringLiteral("Points"), QStringLiteral("star.fill"), NamedColor::orange,
             m_context.site.pointsMarket(), QStringLiteral("pointsMarketButton")},
        },
        m_context, this));
    column->addStretch(1);

    connect(&m_context.state, &AppState::watchlistItemsChanged, this,
            &WatchlistScreen::updateItems);
    updateItems();
    setAddPanelOpen(false);
}

WatchlistScreen::~WatchlistScreen() {
    // The catalogue outlives the screen; it must not stay in memory for a panel now gone.
    if (m_context.catalog && m_showAddItem)
        m_context.catalog->close();
}

QWidget *WatchlistScreen::buildHeader() {
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolLabel(QStringLiteral("chart.line.uptrend.xyaxis"), 14,
                                   NamedColor::green, header));
    auto *title =
        new ThemedLabel(QStringLiteral("Price Watch"), FontRole::caption, std::nullopt, header);
    title->setFontRole(FontRole::caption, QFont::Bold);
    row->addWidget(title);
    row->addStretch(1);

    auto *refresh = headerButton(QStringLiteral("refreshPricesButton"),
                                 QStringLiteral("Refresh prices"), header);
    refresh->setSymbol(QStringLiteral("arrow.clockwise"), 14, NamedColor::blue);
    connect(refresh, &SymbolButton::clicked, this,
            [this] { m_context.watchlist.refreshWatchlistPrices(); });
    row->addWidget(refresh);

    m_addToggle = headerButton(QStringLiteral("addItemButton"), QStringLiteral("Add item"), header);
    m_addToggle->setCheckable(true);
    connect(m_addToggle, &SymbolButton::clicked, this, [this] { setAddPanelOpen(!m_showAddItem); });
    row->addWidget(m_addToggle);
    return header;
}

QWidget *WatchlistScreen::buildAddPanel() {
    m_addPanel = new RoundedPanel(this);
    m_addPanel->setObjectName(QStringLiteral("addItemPanelWidget"));
    m_addPanel->setFill(ThemeFill::tint(NamedColor::gray, TintRole::cardFill));
    m_addPanel->setCornerRadius(6);
    auto *layout = new QVBoxLayout(m_addPanel);
    // Opened, the panel takes the room its rows need at once, before the column around it has
    // caught up, so no row is squeezed to nothing for a moment.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(new ThemedLabel(QStringLiteral("Add item:"), FontRole::caption2,
                                      NamedColor::secondary, m_addPanel));
    if (m_context.catalog)
        buildSearch(layout);
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    grid->setHorizontalSpacing(8);
    const auto &items = popularItems();
    for (int i = 0; i < items.size(); ++i) {
        const QString name = QString::fromLatin1(items[i].name);
        const qint64 id = items[i].id;
        auto *button = new SymbolButton(name, m_addPanel);
        button->setObjectName(QStringLiteral("popularItem%1Button").arg(id));
        button->setFontRole(FontRole::caption2);
        button->setTextColor(NamedColor::primary);
        button->setFill(ThemeFill::tint(NamedColor::green, TintRole::cardFill));
        button->setCornerRadius(4);
        button->setPadding({4, 6, 4, 6});
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setAccessibleDescription(QStringLiteral("Watch ") + name);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &SymbolButton::clicked, this, [this, id, name] {
            m_context.watchlist.addToWatchlist(id, name);
            setAddPanelOpen(false);
        });
        grid->addWidget(button, i / 2, i % 2);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(1, 10);
    layout->addLayout(grid);
    return m_addPanel;
}

void WatchlistScreen::buildSearch(QVBoxLayout *layout) {
    m_searchField = new QLineEdit(m_addPanel);
    m_searchField->setObjectName(QStringLiteral("itemSearchLineEdit"));
    m_searchField->setAccessibleName(QStringLiteral("Search items"));
    m_searchField->setPlaceholderText(QStringLiteral("Search items by name or ID"));
    m_searchField->setFont(quillmere::font(FontRole::caption));
    m_searchField->setMaxLength(longestCatalogName);
    m_searchField->setClearButtonEnabled(true);
    // Qt's clear button has no name of its own.
    for (QAbstractButton *clear : m_searchField->findChildren<QAbstractButton *>()) {
        clear->setAccessibleName(QStringLiteral("Clear search"));
        clear->setToolTip(QStringLiteral("Clear search"));
    }
    m_searchField->installEventFilter(this);
    layout->addWidget(m_searchField);

    m_searchStatus =
        new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, m_addPanel);
    m_searchStatus->setObjectName(QStringLiteral("itemSearchStatusLabel"));
    m_searchStatus->setWordWrap(true);
    m_searchStatus->hide();
    layout->addWidget(m_searchStatus);

    m_matchList = new CatalogMatchList(m_addPanel);
    m_matchList->setObjectName(QStringLiteral("itemMatchesListWidget"));
    m_matchList->hide();
    layout->addWidget(m_matchList);

    connect(m_searchField, &QLineEdit::textChanged, this, &WatchlistScreen::updateMatches);
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        if (const auto match = m_matchList->currentMatch())
            chooseMatch(match->id, match->name);
    });
    connect(m_matchList, &CatalogMatchList::chosen, this,
            [this](const CatalogItem &item) { chooseMatch(item.id, item.name); });
    // The focus stays in the field while the arrows move through the rows, so the field tells
    // screen readers which row is highlighted.
    connect(m_matchList, &QListWidget::currentRowChanged, this, [this] {
        const auto match = m_matchList->currentMatch();
        const bool watched = match && watchedIds().contains(match->id);
        m_searchField->setAccessibleDescription(
            match ? CatalogMatchList::spokenName(*match) + QStringLiteral(", ") +
                        CatalogMatchList::spokenDescription(*match, watched)
                  : QString());
    });
    connect(m_context.catalog, &ItemCatalog::changed, this, [this] {
        updateMatches();
        updateSearchStatus();
    });
    connect(&m_context.state, &AppState::watchlistItemsChanged, this,
            [this] { m_matchList->setWatched(watchedIds()); });
}

QSet<qint64> WatchlistScreen::watchedIds() const {
    QSet<qint64> watched;
    for (const WatchlistItem &item : m_context.state.watchlistItems())
        watched.insert(item.id);
    return watched;
}

void WatchlistScreen::updateMatches() {
    if (!m_matchList)
        return;
    const QList<CatalogItem> found = m_context.catalog->search(m_searchField->text());
    m_matchList->setMatches(found, watchedIds());
    m_matchList->setVisible(!found.isEmpty());
    updateSearchStatus();
}

void WatchlistScreen::updateSearchStatus() {
    if (!m_searchStatus)
        return;
    QString line;
    NamedColor color = NamedColor::secondary;
    switch (m_context.catalog->status()) {
    case ItemCatalog::Status::closed:
        break;
    case ItemCatalog::Status::loading:
        line = QStringLiteral("Loading the item list…");
        break;
    case ItemCatalog::Status::failed:
        line = m_context.catalog->problem();
        color = NamedColor::red;
        break;
    case ItemCatalog::Status::ready:
        if (!m_searchField->text().trimmed().isEmpty() && m_matchList->count() == 0)
            line = QStringLiteral("No items match");
        break;
    }
    m_searchStatus->setText(line);
    m_searchStatus->setColorRole(color);
    m_searchStatus->setVisible(!line.isEmpty());
}

void WatchlistScreen::chooseMatch(qint64 id, const QString &name) {
    // An item already watched is left as it is, as with the popular items.
    m_context.watchlist.addToWatchlist(id, name);
    setAddPanelOpen(false);
}

bool WatchlistScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_searchField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            m_matchList->moveCurrent(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *WatchlistScreen::buildEmptyState() {
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("emptyStateWidget"));
    auto *layout = new QVBoxLayout(m_empty);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(8);
    layout->addWidget(new SymbolLabel(QStringLiteral("tag"), 22, NamedColor::secondary, m_empty), 0,
                      Qt::AlignHCenter);
    layout->addWidget(new ThemedLabel(QStringLiteral("No items watched"), FontRole::caption,
                                      NamedColor::secondary, m_empty),
                      0, Qt::AlignHCenter);
    layout->addWidget(new ThemedLabel(QStringLiteral("Track Item Market prices"),
                                      FontRole::caption2, NamedColor::secondary, m_empty),
                      0, Qt::AlignHCenter);
    return m_empty;
}

void WatchlistScreen::setAddPanelOpen(bool open) {
    m_showAddItem = open;
    // A keyboard user who picked an item stays where the panel was opened, not at the top of
    // the window, where Qt would put the focus of a hidden widget.
    if (!open && m_addPanel->isAncestorOf(QApplication::focusWidget()))
        m_addToggle->setFocus(Qt::OtherFocusReason);
    m_addToggle->setChecked(open);
    m_addToggle->setSymbol(open ? QStringLiteral("minus.circle.fill")
                                : QStringLiteral("plus.circle.fill"),
                           14, open ? NamedColor::red : NamedColor::green);
    m_addPanel->setVisible(open);
    if (m_context.catalog) {
        if (open) {
            m_context.catalog->open();
            if (isVisible())
                m_searchField->setFocus();
        } else {
            m_context.catalog->close();
            m_searchField->clear();
        }
    }
    updateVisibility();
}

void WatchlistScreen::updateItems() {
    const QList<WatchlistItem> &items = m_context.state.watchlistItems();
    QHash<qint64, WatchlistPriceRow *> kept;
    for (const WatchlistItem &item : items) {
        if (kept.contains(item.id))
            continue;
        WatchlistPriceRow *row = m_rows.take(item.id);
        if (row) {
            row->setItem(item);
            m_itemsLayout->removeWidget(row);
        } else {
            row = new WatchlistPriceRow(item, m_items);
            const qint64 id = item.id;
            connect(row, &WatchlistPriceRow::openRequested, this, [this, id] {
                if (const auto url = m_context.site.marketItem(id))
                    m_context.opener.open(*url);
            });
            connect(row, &WatchlistPriceRow::removeRequested, this,
                    [this, id] { m_context.watchlist.removeFromWatchlist(id); });
            connect(row, &WatchlistPriceRow::targetPriceRequested, this,
                    [this, id](std::optional<qint64> target) {
                        m_context.watchlist.setTargetPrice(id, target);
                    });
        }
        m_itemsLayout->addWidget(row);
        kept.insert(item.id, row);
    }
    // What is left here is no longer watched.
    for (WatchlistPriceRow *gone : std::as_const(m_rows)) {
        m_itemsLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_rows = kept;
    updateVisibility();
}

void WatchlistScreen::updateVisibility() {
    const bool empty = m_context.state.watchlistItems().isEmpty();
    m_empty->setVisible(empty && !m_showAddItem);
    m_items->setVisible(!empty);
}

void WatchlistScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Each time the tab comes into view; a window manager restoring the panel is not a visit.
    // Prices asked for a moment ago are not asked again: quick tab switches would otherwise
    // spend the game's request allowance.
    if (!event->spontaneous()) {
        m_context.watchlist.refreshStalePrices();
        if (m_context.catalog && m_showAddItem)
            m_context.catalog->open();
    }
}

void WatchlistScreen::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Out of sight the catalogue leaves memory; the panel stays open for the next visit.
    if (!event->spontaneous() && m_context.catalog && m_showAddItem)
        m_context.catalog->close();
}

} // namespace quillmere
