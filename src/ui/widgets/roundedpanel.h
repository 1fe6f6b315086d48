#pragma once

#include "ui/widgets/paintedbackground.h"
#include "ui/widgets/themefill.h"

#include <QWidget>

#include <optional>

namespace quillmere {

// A container drawn as a rounded rectangle in a tinted named colour (cards, tinted blocks).
class RoundedPanel : public QWidget, public PaintedBackground {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoundedPanel)
public:
    explicit RoundedPanel(QWidget *parent = nullptr);

    void setFill(std::optional<ThemeFill> fill);
    std::optional<ThemeFill> fill() const { return m_fill; }
    // The background colour as drawn now; transparent without a fill.
    QColor fillColor() const;
    void setCornerRadius(qreal radius);
    QColor paintedOver(const QColor &below) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<ThemeFill> m_fill;
    qreal m_radius = 8;
};

} // namespace quillmere
