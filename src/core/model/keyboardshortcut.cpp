#include "core/model/keyboardshortcut.h"

#include "core/api/tornsite.h"
#include "core/model/jsonread.h"

namespace quillmere {

using namespace Qt::Literals::StringLiterals;

QList<KeyboardShortcut> KeyboardShortcut::defaults(const TornSite &site) {
    const QStringList modifiers{QStringLiteral("command"), QStringLiteral("shift")};
    const auto link = [&](const char *linkId, const char *label, const std::optional<QUrl> &page,
                          const char *letter) {
        return KeyboardShortcut{QLatin1String(linkId), QLatin1String(label),
                                page ? page->toString(QUrl::FullyEncoded) : QString(),
                                QLatin1String(letter), modifiers};
    };
    return {
        link("home", "Home", site.home(), "h"),
        link("items", "Items", site.items(), "i"),
        link("gym", "Gym", site.gym(), "g"),
        link("crimes", "Crimes", site.crimes(), "c"),
        // The id is singular and the label plural; both are kept as earlier versions stored them.
        link("mission", "Missions", site.missions(), "m"),
        link("travel", "Travel", site.travelAgency(), "t"),
        link("hospital", "Hospital", site.hospital(), "o"),
        link("faction", "Faction", site.factions(), "f"),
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
