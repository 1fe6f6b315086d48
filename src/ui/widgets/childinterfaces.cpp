#include "ui/widgets/childinterfaces.h"

#include <utility>

namespace quillmere {

ChildInterfaces::~ChildInterfaces() {
    for (QAccessible::Id id : std::as_const(m_ids)) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
}

int ChildInterfaces::indexOf(const QAccessibleInterface *child) const {
    for (int i = 0; i < m_ids.size(); ++i) {
        if (m_ids.at(i) && QAccessible::accessibleInterface(m_ids.at(i)) == child)
            return i;
    }
    return -1;
}

} // namespace quillmere
