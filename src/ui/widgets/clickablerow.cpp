#include "ui/widgets/clickablerow.h"

#include "ui/widgets/enterkey.h"
#include "ui/widgets/focusframe.h"

#include <QKeyEvent>

namespace quillmere {

ClickableRow::ClickableRow(QWidget *parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ClickableRow::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void ClickableRow::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event)
    if (hasFocus())
        paintFocusFrame(*this);
}

void ClickableRow::keyPressEvent(QKeyEvent *event) {
    if (!clickOnEnter(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

} // namespace quillmere
