#pragma once

#include "ui/widgets/symbolbutton.h"

namespace quillmere {

// The square shortcut button of the account screens: a symbol over a caption2 title, both in
// the tint colour, on a tinted rounded background, taking an equal share of its row.
class ActionButton final : public SymbolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionButton)
public:
    // `regular` for the bottom shortcut rows, `compact` for the faction's armory grid.
    enum class Size { regular, compact };

    ActionButton(const QString &title, const QString &symbol, NamedColor color,
                 Size size = Size::regular, QWidget *parent = nullptr);
};

} // namespace quillmere
