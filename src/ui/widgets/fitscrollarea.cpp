#include "ui/widgets/fitscrollarea.h"

#include <QEvent>

namespace quillmere {

namespace {
// Below this the area scrolls rather than shrinks further.
constexpr int minimumVisibleHeight = 80;
} // namespace

FitScrollArea::FitScrollArea(QWidget *parent)
    : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Only the controls inside take focus; a focused area would be one more unnamed Tab stop.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content draws on the window's own background.
    viewport()->setAutoFillBackground(false);
}

void FitScrollArea::setContent(QWidget *content) {
    setWidget(content);
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
    updateGeometry();
}

QSize FitScrollArea::sizeHint() const {
    const int frame = 2 * frameWidth();
    const QWidget *content = widget();
    if (!content)
        return {frame, frame};
    const QSize hint = content->sizeHint();
    const int width = viewport()->width() > 0 ? viewport()->width() : hint.width();
    m_hintWidth = width;
    const int height =
        content->hasHeightForWidth() ? content->heightForWidth(width) : hint.height();
    return {hint.width() + frame, height + frame};
}

QSize FitScrollArea::minimumSizeHint() const {
    const int frame = 2 * frameWidth();
    const QWidget *content = widget();
    const int width = content ? content->minimumSizeHint().width() : 0;
    return {width + frame, minimumVisibleHeight + frame};
}

bool FitScrollArea::eventFilter(QObject *watched, QEvent *event) {
    // The content's hint changed (a block appeared, text grew): our own hint follows it.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

bool FitScrollArea::viewportEvent(QEvent *event) {
    // The height was measured at the viewport's width of that moment; a scroll bar that came and
    // went since changes the width, and wrapped text then needs another height.
    if (event->type() == QEvent::Resize && widget() && widget()->hasHeightForWidth() &&
        m_hintWidth >= 0 && viewport()->width() != m_hintWidth)
        updateGeometry();
    return QScrollArea::viewportEvent(event);
}

} // namespace quillmere
