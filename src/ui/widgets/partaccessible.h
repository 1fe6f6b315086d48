#pragma once

#include <QAccessible>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QWindow>

namespace quillmere {

// The accessible interface of one part of a widget that is no widget itself (a segment, a
// day): a leaf under the widget's own interface, in the widget's window. `Owner` is the
// widget's class; the part stops being valid when the widget goes.
template <typename Owner> class PartAccessible : public QAccessibleInterface {
public:
    PartAccessible(Owner *owner, int index)
        : m_owner(owner)
        , m_index(index) {}

    QObject *object() const override { return nullptr; }
    QWindow *window() const override {
        return m_owner ? m_owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(m_owner);
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}

protected:
    // Null once the widget is gone.
    Owner *owner() const { return m_owner; }
    int index() const { return m_index; }
    // A rectangle of the widget's, on the screen.
    QRect onScreen(const QRect &local) const {
        return {m_owner->mapToGlobal(local.topLeft()), local.size()};
    }

private:
    QPointer<Owner> m_owner;
    int m_index;
};

} // namespace quillmere
