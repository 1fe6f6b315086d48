#include "core/model/keyboardshortcut.h"

#include "core/model/jsonread.h"

namespace quillmere {

using namespace Qt::Literals::StringLiterals;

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
    using namespace jsonread;
    KeyboardShortcut shortcut;
    if (!readRequired(object, "id"_L1, shortcut.id, nullptr) ||
        !readRequired(object, "name"_L1, shortcut.name, nullptr) ||
        !readRequired(object, "url"_L1, shortcut.url, nullptr) ||
        !readRequired(object, "keyEquivalent"_L1, shortcut.keyEquivalent, nullptr) ||
        !readRequired(object, "modifiers"_L1, shortcut.modifiers, nullptr))
        return std::nullopt;
    return shortcut;
}

QByteArray encodeKeyboardShortcutList(const QList<KeyboardShortcut> &shortcuts) {
    return jsonread::encodeList(shortcuts,
                                [](const KeyboardShortcut &shortcut) { return toJson(shortcut); });
}

std::optional<QList<KeyboardShortcut>> decodeKeyboardShortcutList(const QByteArray &json) {
    return jsonread::decodeList(json, decodeKeyboardShortcut);
}

} // namespace quillmere
