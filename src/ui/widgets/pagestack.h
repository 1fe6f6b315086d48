#pragma once

#include <QStackedWidget>

namespace quillmere {

// A stacked widget sized by its current page only, so the window can follow the visible screen
// instead of the tallest one. Pages should not trade height for width (wrap such content in a
// FitScrollArea): the stacked layout would take the tallest page's answer.
class PageStack final : public QStackedWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageStack)
public:
    explicit PageStack(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace quillmere
