#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>

class QDBusArgument;

namespace quillmere {

// One image of a StatusNotifierItem icon, D-Bus type (iiay): ARGB32 pixels, row by row, each
// pixel as the bytes A, R, G, B (network byte order) and not premultiplied.
struct SniIconPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;

    friend bool operator==(const SniIconPixmap &, const SniIconPixmap &) = default;
};

QDBusArgument &operator<<(QDBusArgument &argument, const SniIconPixmap &pixmap);
const QDBusArgument &operator>>(const QDBusArgument &argument, SniIconPixmap &pixmap);

} // namespace quillmere

Q_DECLARE_METATYPE(quillmere::SniIconPixmap)
