#include "core/model/preferredbrowser.h"

#include "core/util/enumtext.h"

namespace quillmere {

QString toString(PreferredBrowser browser) {
    switch (browser) {
    case PreferredBrowser::system:
        return QStringLiteral("System Default");
    case PreferredBrowser::safari:
        return QStringLiteral("Safari");
    case PreferredBrowser::chrome:
        return QStringLiteral("Google Chrome");
    case PreferredBrowser::firefox:
        return QStringLiteral("Firefox");
    case PreferredBrowser::edge:
        return QStringLiteral("Microsoft Edge");
    case PreferredBrowser::brave:
        return QStringLiteral("Brave");
    case PreferredBrowser::chromium:
        return QStringLiteral("Chromium");
    }
    return {};
}

std::optional<PreferredBrowser> preferredBrowserFromString(const QString &text) {
    return enumFromText(allPreferredBrowsers, text);
}

PreferredBrowser preferredBrowserFromStoredValue(const std::optional<QString> &stored) {
    if (!stored)
        return PreferredBrowser::system;
    return preferredBrowserFromString(*stored).value_or(PreferredBrowser::system);
}

} // namespace quillmere
