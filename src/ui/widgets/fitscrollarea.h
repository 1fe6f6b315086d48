#pragma once

#include <QScrollArea>

namespace quillmere {

// A vertical scroll area that asks for the whole height of its content, so a window sized to its
// content only scrolls once the screen is too small for it.
class FitScrollArea final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FitScrollArea)
public:
    explicit FitScrollArea(QWidget *parent = nullptr);

    // Use this instead of setWidget(): the area then follows the content's size changes.
    void setContent(QWidget *content);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // The viewport width the last size hint was measured at.
    mutable int m_hintWidth = -1;
};

} // namespace quillmere
