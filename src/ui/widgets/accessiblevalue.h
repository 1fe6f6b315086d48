#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace quillmere {

// Painted widgets (bars, badges, cards) tell screen readers what they show: a role, the name set
// with setAccessibleName(), and a value text such as "150/150". Call first, before
// setAccessibleName(): Qt keeps the interface it makes on the first accessibility call.
void makeValueAccessible(QWidget &widget, QAccessible::Role role);
// Changes the value text and tells an active screen reader.
void setAccessibleValue(QWidget &widget, const QString &value);
QString accessibleValue(const QWidget &widget);
// Gives a painted gauge (a bar) a numeric value that screen readers read as one: current,
// minimum and maximum through QAccessibleValueInterface. Read-only; setting it does nothing.
// Call before setAccessibleValue(), whose change event tells the screen reader.
void setAccessibleRange(QWidget &widget, qint64 current, qint64 minimum, qint64 maximum);

} // namespace quillmere
