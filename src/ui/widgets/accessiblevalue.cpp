#include "ui/widgets/accessiblevalue.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace quillmere {

namespace {

constexpr char roleProperty[] = "quillmereAccessibleRole";
constexpr char valueProperty[] = "quillmereAccessibleValue";
constexpr char currentProperty[] = "quillmereAccessibleCurrent";
constexpr char minimumProperty[] = "quillmereAccessibleMinimum";
constexpr char maximumProperty[] = "quillmereAccessibleMaximum";

class ValueAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    ValueAccessible(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value)
            return widget()->property(valueProperty).toString();
        return QAccessibleWidget::text(type);
    }
    void *interface_cast(QAccessible::InterfaceType type) override {
        // Only widgets that were given a range are gauges.
        if (type == QAccessible::ValueInterface && widget()->property(currentProperty).isValid())
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // A button shown as something else (a list item) still presses as a click does.
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<QAbstractButton *>(widget()))
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &name) override {
        if (auto *button = qobject_cast<QAbstractButton *>(widget());
            button && name == pressAction()) {
            button->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QVariant currentValue() const override { return widget()->property(currentProperty); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return widget()->property(maximumProperty); }
    QVariant minimumValue() const override { return widget()->property(minimumProperty); }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface *valueAccessibleFactory(const QString &, QObject *object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(roleProperty);
    if (!role.isValid())
        return nullptr;
    return new ValueAccessible(static_cast<QWidget *>(object),
                               static_cast<QAccessible::Role>(role.toInt()));
}

void installFactoryOnce() {
    // Qt asks its factories for every object; ours answers only for widgets marked below.
    static const bool installed = [] {
        QAccessible::installFactory(valueAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void makeValueAccessible(QWidget &widget, QAccessible::Role role) {
    installFactoryOnce();
    widget.setProperty(roleProperty, int(role));
}

void setAccessibleValue(QWidget &widget, const QString &value) {
    if (widget.property(valueProperty).toString() == value)
        return;
    widget.setProperty(valueProperty, value);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(&widget, value);
        QAccessible::updateAccessibility(&event);
    }
}

void setAccessibleRange(QWidget &widget, qint64 current, qint64 minimum, qint64 maximum) {
    widget.setProperty(minimumProperty, minimum);
    widget.setProperty(maximumProperty, maximum);
    widget.setProperty(currentProperty, current);
}

QString accessibleValue(const QWidget &widget) {
    return widget.property(valueProperty).toString();
}

} // namespace quillmere
