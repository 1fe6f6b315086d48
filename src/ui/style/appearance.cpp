#include "ui/style/appearance.h"

#include "ui/style/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QVariant>

namespace quillmere {

namespace {

// The desktop's own look is remembered on the application object itself, so it lives exactly as
// long as the application and needs no global.
constexpr char originalStyleProperty[] = "quillmere.originalStyle";
constexpr char originalPaletteProperty[] = "quillmere.originalPalette";

void rememberOriginal(QApplication &app) {
    if (app.property(originalStyleProperty).isValid())
        return;
    app.setProperty(originalStyleProperty, app.style() ? app.style()->name() : QString());
    app.setProperty(originalPaletteProperty, QVariant::fromValue(QApplication::palette()));
}

void useStyle(const QString &name) {
    const QStyle *current = QApplication::style();
    if (name.isEmpty() || (current && current->name().compare(name, Qt::CaseInsensitive) == 0))
        return;
    if (QStyle *style = QStyleFactory::create(name))
        QApplication::setStyle(style);
}

} // namespace

void applyAppearance(QApplication &app, AppearanceMode mode) {
    rememberOriginal(app);
    switch (mode) {
    case AppearanceMode::system:
        useStyle(app.property(originalStyleProperty).toString());
        // A palette that was never set explicitly resolves against the platform again, so the
        // desktop's later colour changes still reach us.
        QApplication::setPalette(app.property(originalPaletteProperty).value<QPalette>());
        return;
    case AppearanceMode::light:
    case AppearanceMode::dark:
        useStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(themePalette(mode == AppearanceMode::dark));
        return;
    }
}

} // namespace quillmere
