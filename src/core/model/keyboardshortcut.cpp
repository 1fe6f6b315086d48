#include "core/model/keyboardshortcut.h"

#include "core/util/jsonfieldreader.h"

namespace quillmere {

QList<KeyboardShortcut> KeyboardShortcut::defaults(const QUrl &gameSiteBase) {
    const QStringList modifiers{QStringLiteral("command"), QStringLiteral("shift")};
    const auto page = [&gameSiteBase](const QString &relative) {
        const QUrl address =
            relative.isEmpty() ? gameSiteBase : gameSiteBase.resolved(QUrl(relative));
        return address.toString(QUrl::FullyEncoded);
    };
    const auto link = [&](const char *linkId, const char *label, const char *relative,
                          const char *letter) {
        return KeyboardShortcut{QLatin1String(linkId), QLatin1String(label),
                                page(QLatin1String(relative)), QLatin1String(letter), modifiers};
    };
    return {
        link("home", "Home", "", "h"),
        link("items", "Items", "item.php", "i"),
        link("gym", "Gym", "gym.php", "g"),
        link("crimes", "Crimes", "crimes.php", "c"),
        // The id is singular and the label plural; both are kept as earlier versions stored them.
        link("mission", "Missions", "missions.php", "m"),
        link("travel", "Travel", "travelagency.php", "t"),
        link("hospital", "Hospital", "hospitalview.php", "o"),
        link("faction", "Faction", "factions.php", "f"),
    };
}

QJsonObject toJson(const KeyboardShortcut &shortcut) {
    QJsonObject object;
    object.insert(QLatin1String("id"), shortcut.id);
    object.insert(QLatin1String("name"), shortcut.name);
    object.insert(QLatin1String("url"), shortcut.url);
    object.insert(QLatin1String("keyEquivalent"), shortcut.keyEquivalent);
    object.insert(QLatin1String("modifiers"), QJsonArray::fromStringList(shortcut.modifiers));
    return object;
}

std::optional<KeyboardShortcut> decodeKeyboardShortcut(const QJsonObject &object) {
    JsonFieldReader reader(object);
    KeyboardShortcut shortcut;
    shortcut.id = reader.string(QLatin1String("id"));
    shortcut.name = reader.string(QLatin1String("name"));
    shortcut.url = reader.string(QLatin1String("url"));
    shortcut.keyEquivalent = reader.string(QLatin1String("keyEquivalent"));
    shortcut.modifiers = reader.stringList(QLatin1String("modifiers"));
    if (!reader.ok())
        return std::nullopt;
    return shortcut;
}

QByteArray encodeKeyboardShortcutList(const QList<KeyboardShortcut> &shortcuts) {
    return encodeJsonList(shortcuts,
                          [](const KeyboardShortcut &shortcut) { return toJson(shortcut); });
}

std::optional<QList<KeyboardShortcut>> decodeKeyboardShortcutList(const QByteArray &json) {
    return decodeJsonList(json, decodeKeyboardShortcut);
}

} // namespace quillmere
