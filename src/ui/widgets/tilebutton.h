#pragma once

#include "ui/widgets/paintedbackground.h"
#include "ui/widgets/themefill.h"

#include <QAbstractButton>

class QBoxLayout;

namespace quillmere {

// A button whose face is a layout of labels (a flag over a caption, two texts side by side) on a
// tinted rounded background. The labels stay readable by screen readers; clicks anywhere on the
// face press the button.
class TileButton final : public QAbstractButton, public PaintedBackground {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TileButton)
public:
    enum class Direction { row, column };

    TileButton(Direction direction, const ThemeFill &fill, qreal radius, QWidget *parent = nullptr);

    QBoxLayout *faceLayout() const { return m_layout; }
    // Adds a label (or any widget) to the face; it lets the clicks through to the button.
    void addToFace(QWidget *widget, int stretch = 0, Qt::Alignment alignment = {});
    QColor fillColor() const;
    QColor paintedOver(const QColor &below) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QBoxLayout *m_layout = nullptr;
    ThemeFill m_fill;
    qreal m_radius;
    bool m_keyboardFocus = false;
};

} // namespace quillmere
