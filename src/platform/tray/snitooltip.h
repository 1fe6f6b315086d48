#pragma once

#include "platform/tray/sniiconpixmap.h"

#include <QList>
#include <QMetaType>
#include <QString>

class QDBusArgument;

namespace quillmere {

// The ToolTip property of a StatusNotifierItem, D-Bus type (sa(iiay)ss).
struct SniToolTip {
    QString iconName;
    QList<SniIconPixmap> iconPixmap;
    QString title;
    QString description;

    friend bool operator==(const SniToolTip &, const SniToolTip &) = default;
};

QDBusArgument &operator<<(QDBusArgument &argument, const SniToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &argument, SniToolTip &toolTip);

} // namespace quillmere

Q_DECLARE_METATYPE(quillmere::SniToolTip)
