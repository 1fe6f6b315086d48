#include "core/model/appearancemode.h"

#include "core/util/enumtext.h"

namespace quillmere {

QString toString(AppearanceMode mode) {
    switch (mode) {
    case AppearanceMode::system:
        return QStringLiteral("System");
    case AppearanceMode::light:
        return QStringLiteral("Light");
    case AppearanceMode::dark:
        return QStringLiteral("Dark");
    }
    return QStringLiteral("System");
}

AppearanceMode appearanceModeFromString(const QString &text) {
    // An unknown stored text behaves as System.
    return enumFromText(allAppearanceModes, text).value_or(AppearanceMode::system);
}

} // namespace quillmere
