#include "platform/tray/sniiconpixmap.h"

#include <QDBusArgument>

namespace quillmere {

QDBusArgument &operator<<(QDBusArgument &argument, const SniIconPixmap &pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SniIconPixmap &pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

} // namespace quillmere
