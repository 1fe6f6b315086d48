#pragma once

#include "ui/style/theme.h"

#include <QWidget>

#include <optional>
#include <utility>

namespace quillmere {

// One symbol drawn in a named colour, or filled with a diagonal gradient between two colours
// (top-leading to bottom-trailing). Colours are resolved at paint time.
class SymbolLabel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SymbolLabel)
public:
    SymbolLabel(const QString &symbol, int pixelSize, NamedColor color = NamedColor::secondary,
                QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    void setColorRole(NamedColor color);
    NamedColor colorRole() const { return m_color; }
    void setGradient(NamedColor from, NamedColor to);
    // The symbol sits centred in a box at least this wide (rows of icons line up).
    void setBoxWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_pixelSize;
    NamedColor m_color;
    std::optional<std::pair<NamedColor, NamedColor>> m_gradient;
    int m_boxWidth = 0;
};

} // namespace quillmere
