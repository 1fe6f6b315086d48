#include "ui/widgets/prominentbutton.h"

namespace quillmere {

ProminentButton::ProminentButton(const QString &text, QWidget *parent)
    : SymbolButton(text, parent) {
    setFontRole(FontRole::body, QFont::DemiBold);
    setTextColor(NamedColor::white);
    setFill(ThemeFill::solid(NamedColor::accentFill));
    setCornerRadius(6);
    setPadding({14, 5, 14, 5});
}

} // namespace quillmere
