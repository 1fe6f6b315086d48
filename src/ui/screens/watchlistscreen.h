#pragma once

#include "ui/screens/screencontext.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace quillmere {

class CatalogMatchList;
class RoundedPanel;
class SymbolButton;
class ThemedLabel;
class WatchlistPriceRow;

// The Watchlist tab: the watched items with their lowest market price, an add panel that
// searches the game's item catalogue and offers popular items, price alerts, and shortcuts to
// the markets. Prices are asked for each time it is shown.
class WatchlistScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchlistScreen)
public:
    struct PopularItem {
        const char *name;
        qint64 id;
    };
    static const QList<PopularItem> &popularItems();

    explicit WatchlistScreen(const ScreenContext &context, QWidget *parent = nullptr);
    ~WatchlistScreen() override;

    bool isAddPanelOpen() const { return m_showAddItem; }
    void setAddPanelOpen(bool open);
    WatchlistPriceRow *rowFor(qint64 itemId) const { return m_rows.value(itemId); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildAddPanel();
    void buildSearch(QVBoxLayout *layout);
    void updateMatches();
    void updateSearchStatus();
    void chooseMatch(qint64 id, const QString &name);
    QSet<qint64> watchedIds() const;
    QWidget *buildEmptyState();
    void updateItems();
    void updateVisibility();

    ScreenContext m_context;
    bool m_showAddItem = false;
    SymbolButton *m_addToggle = nullptr;
    RoundedPanel *m_addPanel = nullptr;
    QLineEdit *m_searchField = nullptr;
    ThemedLabel *m_searchStatus = nullptr;
    CatalogMatchList *m_matchList = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_items = nullptr;
    QVBoxLayout *m_itemsLayout = nullptr;
    QHash<qint64, WatchlistPriceRow *> m_rows;
};

} // namespace quillmere
