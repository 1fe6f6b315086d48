#pragma once

#include "ui/widgets/symbolbutton.h"

namespace quillmere {

// The one strong call to action of a block: white semibold text on the accent's fill shade.
class ProminentButton final : public SymbolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProminentButton)
public:
    explicit ProminentButton(const QString &text, QWidget *parent = nullptr);
};

} // namespace quillmere
