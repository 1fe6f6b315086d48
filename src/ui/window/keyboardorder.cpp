#include "ui/window/keyboardorder.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QSet>
#include <QWidget>

namespace quillmere {

namespace {

bool takesTabFocus(const QWidget &widget, const QWidget &root) {
    return (widget.focusPolicy() & Qt::TabFocus) && widget.isEnabled() &&
           widget.isVisibleTo(&root) && !widget.focusProxy();
}

class Walk {
public:
    explicit Walk(QWidget &root)
        : m_root(root) {}

    void visit(QWidget *widget) {
        if (!widget || widget->isWindow() || m_seen.contains(widget) ||
            !widget->isVisibleTo(&m_root))
            return;
        m_seen.insert(widget);
        if (takesTabFocus(*widget, m_root)) {
            order.append(widget);
            return;
        }
        visitChildren(*widget);
    }

    void visitChildren(QWidget &widget) {
        if (QLayout *layout = widget.layout())
            visitLayout(*layout);
        // What lies outside the layout (overlays, a scroll area's content) follows it.
        for (QObject *child : widget.children()) {
            if (child->isWidgetType())
                visit(static_cast<QWidget *>(child));
        }
    }

    void visitLayout(QLayout &layout) {
        for (int i = 0; i < layout.count(); ++i) {
            QLayoutItem *item = layout.itemAt(i);
            if (QWidget *widget = item->widget())
                visit(widget);
            else if (QLayout *inner = item->layout())
                visitLayout(*inner);
        }
    }

    QList<QWidget *> order;

private:
    QWidget &m_root;
    QSet<QWidget *> m_seen;
};

} // namespace

QList<QWidget *> keyboardOrder(QWidget &root) {
    Walk walk(root);
    walk.visitChildren(root);
    return walk.order;
}

bool moveKeyboardFocus(QWidget &root, bool next) {
    const QList<QWidget *> order = keyboardOrder(root);
    if (order.isEmpty())
        return false;
    // The focus may sit inside a control (a combo box's editor): that control is the place.
    qsizetype at = -1;
    for (QWidget *focus = QApplication::focusWidget(); focus && at < 0 && focus != &root;
         focus = focus->parentWidget())
        at = order.indexOf(focus);
    const qsizetype count = order.size();
    const qsizetype target =
        at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    QWidget *widget = order.at(target);
    widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget *up = widget->parentWidget(); up && up != &root; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
            scroll->ensureWidgetVisible(widget);
            break;
        }
    }
    return true;
}

} // namespace quillmere
