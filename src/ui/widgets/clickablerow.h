#pragma once

#include <QAbstractButton>

namespace quillmere {

// A list row that is one button as a whole: a click anywhere on it, Space, Return or Enter press
// it, and keyboard focus shows as the style's focus frame around it. The row's own labels are
// its children; it paints nothing else.
class ClickableRow : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClickableRow)
public:
    explicit ClickableRow(QWidget *parent = nullptr);

    // As narrow as the parent wants (the labels elide), never lower than its content.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace quillmere
