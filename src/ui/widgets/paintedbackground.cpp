#include "ui/widgets/paintedbackground.h"

#include "ui/style/contrast.h"

#include <QList>
#include <QWidget>

namespace quillmere {

QColor backgroundBehind(const QWidget &widget) {
    QList<const QWidget *> chain;
    for (const QWidget *w = &widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.prepend(w);
    const QWidget *window = chain.first();
    QColor colour = window->palette().color(QPalette::Active, QPalette::Window);
    colour.setAlpha(255);
    for (const QWidget *w : std::as_const(chain)) {
        if (const auto *painted = dynamic_cast<const PaintedBackground *>(w))
            colour = painted->paintedOver(colour);
        else if (w != window && w->autoFillBackground())
            colour = composited(w->palette().color(QPalette::Active, w->backgroundRole()), colour);
    }
    return colour;
}

} // namespace quillmere
