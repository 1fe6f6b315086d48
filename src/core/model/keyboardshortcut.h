#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace quillmere {

class TornSite;

// A quick link to a game page.
struct KeyboardShortcut {
    QString id;
    QString name;
    QString url; // the page's full URL, kept as the text it was stored with
    QString keyEquivalent;
    QStringList modifiers; // "command", "shift", ...

    static QList<KeyboardShortcut> defaults(const TornSite &site);
    bool operator==(const KeyboardShortcut &) const = default;
};

QJsonObject toJson(const KeyboardShortcut &shortcut);
std::optional<KeyboardShortcut> decodeKeyboardShortcut(const QJsonObject &object);

QByteArray encodeKeyboardShortcutList(const QList<KeyboardShortcut> &shortcuts);
// The whole list or nothing.
std::optional<QList<KeyboardShortcut>> decodeKeyboardShortcutList(const QByteArray &json);

} // namespace quillmere
