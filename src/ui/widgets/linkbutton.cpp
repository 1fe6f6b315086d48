#include "ui/widgets/linkbutton.h"

namespace quillmere {

LinkButton::LinkButton(const QString &text, QWidget *parent)
    : SymbolButton(text, parent) {
    setFontRole(FontRole::caption);
    setTextColor(NamedColor::accent);
    setPadding({2, 2, 2, 2});
}

void LinkButton::setOutbound(int arrowSize) {
    setTrailingSymbol(QStringLiteral("arrow.up.right.square"), arrowSize, NamedColor::secondary);
    setContentAlignment(Qt::AlignLeft);
    setPadding({0, 0, 0, 0});
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace quillmere
