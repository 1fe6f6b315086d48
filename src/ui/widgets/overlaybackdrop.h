#pragma once

#include "ui/style/theme.h"
#include "ui/widgets/paintedbackground.h"

#include <QWidget>

class QVBoxLayout;

namespace quillmere {

// A layer over the whole of its parent: a dimming (or, with reduced transparency, opaque)
// backdrop with content centred on it. It keeps its parent's size by itself.
class OverlayBackdrop final : public QWidget, public PaintedBackground {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverlayBackdrop)
public:
    OverlayBackdrop(TintRole role, QWidget *parent);

    // The dimming colour painted over the material (opaque window colour when reduced).
    QColor backdropColor() const;
    QColor paintedOver(const QColor &below) const override;
    QVBoxLayout *contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    TintRole m_role;
    QVBoxLayout *m_layout;
};

} // namespace quillmere
