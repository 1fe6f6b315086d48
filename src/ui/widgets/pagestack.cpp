#include "ui/widgets/pagestack.h"

namespace quillmere {

PageStack::PageStack(QWidget *parent)
    : QStackedWidget(parent) {
    setFrameShape(QFrame::NoFrame);
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

QSize PageStack::sizeHint() const {
    const QWidget *page = currentWidget();
    return page ? page->sizeHint() : QSize(0, 0);
}

QSize PageStack::minimumSizeHint() const {
    const QWidget *page = currentWidget();
    return page ? page->minimumSizeHint() : QSize(0, 0);
}

} // namespace quillmere
