#pragma once

#include "ui/style/theme.h"
#include "ui/widgets/paintedbackground.h"
#include "ui/widgets/themefill.h"

#include <QAbstractButton>
#include <QMargins>

#include <optional>

namespace quillmere {

// A borderless button made of an optional symbol and a text, either side by side or the symbol
// above the text, on an optional rounded tinted background. The whole rectangle takes clicks.
// It paints itself from the palette, so it follows light/dark switches by itself.
class SymbolButton : public QAbstractButton, public PaintedBackground {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SymbolButton)
public:
    enum class Arrangement { symbolLeading, symbolAbove };

    explicit SymbolButton(const QString &text, QWidget *parent = nullptr);

    // Without a colour the symbol takes the text colour.
    void setSymbol(const QString &name, int pixelSize,
                   std::optional<NamedColor> color = std::nullopt);
    QString symbol() const { return m_symbol; }
    // A symbol pinned to the trailing edge, after a flexible space.
    void setTrailingSymbol(const QString &name, int pixelSize, NamedColor color);
    void setArrangement(Arrangement arrangement);
    void setFontRole(FontRole role, QFont::Weight weight = QFont::Normal);
    // A fixed text size in pixels instead of the role's size (0 goes back to the role's).
    void setFontPixelSize(int pixels);
    void setTextColor(NamedColor color);
    NamedColor textColorRole() const { return m_textColor; }
    void setFill(std::optional<ThemeFill> fill);
    std::optional<ThemeFill> fill() const { return m_fill; }
    // The background colour as drawn now; transparent without a fill.
    QColor fillColor() const;
    QColor paintedOver(const QColor &below) const override;
    // The text colour as drawn now: the named colour, in a shade that reads on the background.
    QColor drawnTextColor() const;
    void setCornerRadius(qreal radius);
    void setPadding(const QMargins &padding);
    void setSpacing(int spacing);
    // Qt::AlignHCenter (default) or Qt::AlignLeft.
    void setContentAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int symbolExtent() const;
    void applyFont();

    QString m_symbol;
    int m_symbolSize = 0;
    std::optional<NamedColor> m_symbolColor;
    QString m_trailingSymbol;
    int m_trailingSize = 0;
    NamedColor m_trailingColor = NamedColor::secondary;
    Arrangement m_arrangement = Arrangement::symbolLeading;
    FontRole m_fontRole = FontRole::body;
    QFont::Weight m_weight = QFont::Normal;
    int m_fontPixelSize = 0;
    NamedColor m_textColor = NamedColor::primary;
    std::optional<ThemeFill> m_fill;
    qreal m_radius = 6;
    QMargins m_padding{0, 0, 0, 0};
    int m_spacing = 4;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    bool m_keyboardFocus = false;
};

} // namespace quillmere
