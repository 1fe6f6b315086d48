#include "ui/widgets/actionbutton.h"

namespace quillmere {

namespace {

struct Preset {
    int symbolSize;
    int spacing;
    int verticalPadding;
    qreal cornerRadius;
    TintRole tint;
};

constexpr Preset presetFor(ActionButton::Size size) {
    return size == ActionButton::Size::regular ? Preset{16, 4, 8, 8, TintRole::cardFill}
                                               : Preset{14, 2, 6, 6, TintRole::mediumFill};
}

} // namespace

ActionButton::ActionButton(const QString &title, const QString &symbol, NamedColor color, Size size,
                           QWidget *parent)
    : SymbolButton(title, parent) {
    const Preset preset = presetFor(size);
    setArrangement(Arrangement::symbolAbove);
    setSymbol(symbol, preset.symbolSize);
    setFontRole(FontRole::caption2);
    setTextColor(color);
    setSpacing(preset.spacing);
    setPadding({0, preset.verticalPadding, 0, preset.verticalPadding});
    setCornerRadius(preset.cornerRadius);
    setFill(ThemeFill::tint(color, preset.tint));
    // Buttons in a row share its width equally, whatever their titles.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(title);
}

} // namespace quillmere
