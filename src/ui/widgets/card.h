#pragma once

#include "ui/widgets/roundedpanel.h"

class QVBoxLayout;

namespace quillmere {

class SymbolLabel;
class ThemedLabel;

// A section card: a faintly tinted rounded block with a header row (symbol in the tint colour,
// then a bold caption title) above its content.
class Card final : public RoundedPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Card)
public:
    Card(const QString &symbol, const QString &title, NamedColor color, QWidget *parent = nullptr);

    // Rows go here, under the header, 8 px apart.
    QVBoxLayout *contentLayout() const { return m_layout; }
    QWidget *header() const { return m_header; }
    ThemedLabel *titleLabel() const { return m_title; }

private:
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_header = nullptr;
    ThemedLabel *m_title = nullptr;
};

} // namespace quillmere
