#include "ui/widgets/timefield.h"

#include <QLineEdit>

namespace quillmere {

TimeField::TimeField(const QString &accessibleName, QWidget *parent)
    : QTimeEdit(parent) {
    setAccessibleName(accessibleName);
    setDisplayFormat(locale().timeFormat(QLocale::ShortFormat));
    // The field is reached through this widget, never as a stop of its own.
    lineEdit()->setFocusPolicy(Qt::NoFocus);
    lineEdit()->setAccessibleName(accessibleName);
}

} // namespace quillmere
