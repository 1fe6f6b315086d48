#include "ui/widgets/accessiblevalue.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace quillmere {

namespace {

constexpr char roleProperty[] = "quillmereAccessibleRole";
constexpr char valueProperty[] = "quillmereAccessibleValue";

class ValueAccessible final : public QAccessibleWidget {
public:
    ValueAccessible(QWidget *widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value)
            return widget()->property(valueProperty).toString();
        return QAccessibleWidget::text(type);
    }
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

QString accessibleValue(const QWidget &widget) {
    return widget.property(valueProperty).toString();
}

} // namespace quillmere
