#pragma once

#include "ui/widgets/symbolbutton.h"

namespace quillmere {

// One tab of the window's tab bar: a symbol over its title, tinted while selected. Screen
// readers get a page tab that says whether it is the selected one, not only a colour.
class TabButton final : public SymbolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TabButton)
public:
    explicit TabButton(const QString &text, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

private:
    void applyStyle();

    bool m_selected = false;
};

} // namespace quillmere
