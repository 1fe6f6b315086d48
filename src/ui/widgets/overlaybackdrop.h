#pragma once

#include "ui/style/theme.h"
#include "ui/widgets/paintedbackground.h"

#include <QPixmap>
#include <QWidget>

class QVBoxLayout;

namespace quillmere {

// A layer over the whole of its parent: a dimming (or, with reduced transparency, opaque)
// backdrop with content centred on it. It keeps its parent's size by itself. Over a blurred
// material (the loading overlay) it shows a blurred picture of what lies beneath, so no text
// there can be read through it.
class OverlayBackdrop final : public QWidget, public PaintedBackground {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverlayBackdrop)
public:
    enum class Material { dimOnly, blurred };

    OverlayBackdrop(TintRole role, QWidget *parent, Material material = Material::dimOnly);

    // The dimming colour painted over the material (opaque window colour when reduced).
    QColor backdropColor() const;
    QColor paintedOver(const QColor &below) const override;
    QVBoxLayout *contentLayout() const { return m_layout; }
    // Whether it holds a picture of what lies beneath (only while shown).
    bool holdsSnapshot() const { return !m_snapshot.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void takeSnapshot();

    TintRole m_role;
    Material m_material;
    QVBoxLayout *m_layout;
    QPixmap m_snapshot;
    bool m_snapshotStale = true;
};

} // namespace quillmere
