#pragma once

#include <QAccessible>
#include <QList>
#include <QtGlobal>

namespace quillmere {

// The accessible interfaces of a widget's parts that are no widgets of their own (segments,
// days): each made when a screen reader first asks for it, and removed with the widget's own
// interface.
class ChildInterfaces final {
public:
    ChildInterfaces() = default;
    ~ChildInterfaces();
    Q_DISABLE_COPY_MOVE(ChildInterfaces)

    // The interface of part `index`, made by `make(index)` the first time it is asked for.
    template <typename Make> QAccessibleInterface *at(int index, Make make) {
        while (m_ids.size() <= index)
            m_ids.append(0);
        if (!m_ids.at(index))
            m_ids[index] = QAccessible::registerAccessibleInterface(make(index));
        return QAccessible::accessibleInterface(m_ids.at(index));
    }
    // The part `child` was made for; -1 for any other interface.
    int indexOf(const QAccessibleInterface *child) const;

private:
    QList<QAccessible::Id> m_ids;
};

} // namespace quillmere
