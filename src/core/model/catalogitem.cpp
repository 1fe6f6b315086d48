#include "core/model/catalogitem.h"

#include "core/model/jsonread.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace quillmere {

namespace {

constexpr int cacheFormat = 1;

// IDs are keys such as "206": digits only, no sign, no leading zero, within a sane range.
std::optional<qint64> idFromKey(const QString &key) {
    if (key.isEmpty() || key.size() > 9 || key.front() == QLatin1Char('0'))
        return std::nullopt;
    for (const QChar c : key) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return key.toLongLong();
}

bool acceptable(const CatalogItem &item) {
    return item.id > 0 && !item.name.trimmed().isEmpty() &&
           item.name.size() <= longestCatalogName && item.type.size() <= longestCatalogType;
}

// The few distinct types share one string each instead of a copy per item.
class TypeTexts {
public:
    QString shared(const QString &type) {
        auto found = m_seen.constFind(type);
        if (found == m_seen.cend())
            found = m_seen.insert(type, type);
        return *found;
    }

private:
    QHash<QString, QString> m_seen;
};

} // namespace

std::optional<QList<CatalogItem>> decodeCatalogReply(const QJsonObject &reply, qsizetype *skipped) {
    qsizetype left = 0;
    const auto done = [&](std::optional<QList<CatalogItem>> result) {
        if (skipped)
            *skipped = left;
        return result;
    };
    const QJsonValue items = reply.value(QLatin1String("items"));
    if (!items.isObject())
        return done(std::nullopt);
    const QJsonObject entries = items.toObject();
    QList<CatalogItem> decoded;
    decoded.reserve(std::min<qsizetype>(entries.size(), mostCatalogItems));
    TypeTexts types;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const auto id = idFromKey(it.key());
        const QJsonObject entry = it.value().toObject();
        const QJsonValue name = entry.value(QLatin1String("name"));
        const QJsonValue type = entry.value(QLatin1String("type"));
        if (!id || !it.value().isObject() || !name.isString() ||
            !(type.isString() || jsonread::isAbsent(type)) || decoded.size() >= mostCatalogItems) {
            ++left;
            continue;
        }
        CatalogItem item{*id, name.toString(), types.shared(type.toString())};
        if (!acceptable(item)) {
            ++left;
            continue;
        }
        decoded.append(std::move(item));
    }
    if (decoded.isEmpty())
        return done(std::nullopt);
    // Keys come in text order ("10" before "9").
    std::sort(decoded.begin(), decoded.end(),
              [](const CatalogItem &a, const CatalogItem &b) { return a.id < b.id; });
    return done(decoded);
}

QByteArray encodeCatalogCache(const CatalogCache &cache) {
    QJsonArray items;
    for (const CatalogItem &item : cache.items) {
        QJsonObject entry{{QStringLiteral("id"), item.id}, {QStringLiteral("name"), item.name}};
        if (!item.type.isEmpty())
            entry.insert(QStringLiteral("type"), item.type);
        items.append(entry);
    }
    const QJsonObject document{
        {QStringLiteral("format"), cacheFormat},
        {QStringLiteral("fetchedAt"), cache.fetchedAt.toSecsSinceEpoch()},
        {QStringLiteral("items"), items},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

std::optional<CatalogCache> decodeCatalogCache(const QByteArray &bytes) {
    const auto document = jsonread::parseObject(bytes);
    if (!document)
        return std::nullopt;
    const auto format = jsonread::integer(document->value(QLatin1String("format")));
    const auto fetchedAt =
        jsonread::unixInstant(jsonread::integer(document->value(QLatin1String("fetchedAt"))));
    const QJsonValue items = document->value(QLatin1String("items"));
    if (format != cacheFormat || !fetchedAt || !items.isArray())
        return std::nullopt;
    const QJsonArray array = items.toArray();
    if (array.isEmpty() || array.size() > mostCatalogItems)
        return std::nullopt;
    CatalogCache cache;
    cache.fetchedAt = QDateTime::fromSecsSinceEpoch(*fetchedAt, Qt::UTC);
    cache.items.reserve(array.size());
    TypeTexts types;
    for (const QJsonValue &element : array) {
        const QJsonObject entry = element.toObject();
        const auto id = jsonread::integer(entry.value(QLatin1String("id")));
        const auto name = jsonread::text(entry.value(QLatin1String("name")));
        const QJsonValue type = entry.value(QLatin1String("type"));
        if (!element.isObject() || !id || !name || !(type.isString() || jsonread::isAbsent(type)))
            return std::nullopt;
        CatalogItem item{*id, *name, types.shared(type.toString())};
        if (!acceptable(item))
            return std::nullopt;
        cache.items.append(std::move(item));
    }
    return cache;
}

} // namespace quillmere
