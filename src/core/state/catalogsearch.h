#pragma once

#include "core/model/catalogitem.h"

#include <QList>
#include <QStringView>

namespace quillmere {

// The most matches the add panel lists.
inline constexpr qsizetype mostCatalogMatches = 8;

// The catalogue entries for what the user typed, best first: the item whose ID is exactly the
// text, then names that start with it, then names that hold it elsewhere, each group in
// alphabetical order (case-insensitive, then by ID). Name matching ignores case and the spaces
// around the text. At most `limit`; nothing for empty text.
QList<CatalogItem> searchCatalog(const QList<CatalogItem> &items, QStringView text,
                                 qsizetype limit = mostCatalogMatches);

} // namespace quillmere
