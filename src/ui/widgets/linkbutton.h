#pragma once

#include "ui/widgets/symbolbutton.h"

namespace quillmere {

// A text link: caption text in the accent colour, no background.
class LinkButton final : public SymbolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkButton)
public:
    explicit LinkButton(const QString &text, QWidget *parent = nullptr);
    // Marks a link that leaves the program (opens a page): a small arrow at its trailing edge.
    void setOutbound(int arrowSize);
};

} // namespace quillmere
