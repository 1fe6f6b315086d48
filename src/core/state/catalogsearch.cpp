#include "core/state/catalogsearch.h"

#include <algorithm>

namespace quillmere {

namespace {

bool alphabetical(const CatalogItem *a, const CatalogItem *b) {
    const int order = a->name.compare(b->name, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a->id < b->id;
}

// The best `room` of `group`, in order, appended to `out`.
void takeBest(QList<const CatalogItem *> &group, qsizetype room, QList<CatalogItem> &out) {
    const auto end = group.begin() + std::min(room, group.size());
    std::partial_sort(group.begin(), end, group.end(), alphabetical);
    for (auto it = group.begin(); it != end; ++it)
        out.append(**it);
}

std::optional<qint64> typedId(QStringView text) {
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toLongLong();
}

} // namespace

QList<CatalogItem> searchCatalog(const QList<CatalogItem> &items, QStringView text,
                                 qsizetype limit) {
    text = text.trimmed();
    QList<CatalogItem> found;
    if (text.isEmpty() || limit <= 0)
        return found;
    const auto id = typedId(text);
    const CatalogItem *byId = nullptr;
    QList<const CatalogItem *> starting;
    QList<const CatalogItem *> containing;
    for (const CatalogItem &item : items) {
        if (id && item.id == *id && !byId) {
            byId = &item;
            continue;
        }
        const qsizetype at = item.name.indexOf(text, 0, Qt::CaseInsensitive);
        if (at == 0)
            starting.append(&item);
        else if (at > 0)
            containing.append(&item);
    }
    if (byId)
        found.append(*byId);
    takeBest(starting, limit - found.size(), found);
    takeBest(containing, limit - found.size(), found);
    return found;
}

} // namespace quillmere
