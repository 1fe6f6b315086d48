#include "core/model/appearancemode.h"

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
    for (auto mode : allAppearanceModes) {
        if (toString(mode) == text)
            return mode;
    }
    return AppearanceMode::system;
}

} // namespace quillmere
