#pragma once

#include "core/model/catalogitem.h"

#include <QListWidget>
#include <QSet>

#include <optional>

namespace quillmere {

// The catalogue matches under the watchlist's search field: one row per item with its type,
// rows already watched marked so. It is as tall as its rows. Screen readers read each row as a
// list item; a click or Enter on a row chooses it.
class CatalogMatchList final : public QListWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogMatchList)
public:
    explicit CatalogMatchList(QWidget *parent = nullptr);

    void setMatches(const QList<CatalogItem> &matches, const QSet<qint64> &watched);
    // Marks the rows again, keeping the highlighted one (prices arriving change the watchlist
    // while the user moves through the rows).
    void setWatched(const QSet<qint64> &watched);
    const QList<CatalogItem> &matches() const { return m_matches; }
    // Moves the highlighted row by `step`, staying within the list.
    void moveCurrent(int step);
    std::optional<CatalogItem> currentMatch() const;
    // What a screen reader says for the row.
    static QString spokenName(const CatalogItem &item);
    static QString spokenDescription(const CatalogItem &item, bool watched);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void chosen(const quillmere::CatalogItem &item);

protected:
    void changeEvent(QEvent *event) override;

private:
    int rowHeight() const;
    void fitHeight();

    QList<CatalogItem> m_matches;
};

} // namespace quillmere
