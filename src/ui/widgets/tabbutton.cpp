#include "ui/widgets/tabbutton.h"

#include <QAccessible>

namespace quillmere {

TabButton::TabButton(const QString &text, QWidget *parent)
    : SymbolButton(text, parent) {
    applyStyle();
}

void TabButton::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    applyStyle();
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void TabButton::applyStyle() {
    setTextColor(m_selected ? NamedColor::accent : NamedColor::secondary);
    setFill(m_selected ? std::optional(ThemeFill::tint(NamedColor::accent, TintRole::selectedTab))
                       : std::nullopt);
}

} // namespace quillmere
