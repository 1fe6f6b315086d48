#include "ui/style/transparency.h"

#include "core/settings/settingsstore.h"

#include <QVariant>
#include <QWidget>

namespace quillmere {

namespace {

constexpr char propertyName[] = "quillmereReduceTransparency";

} // namespace

bool reducesTransparency(const QWidget &widget) {
    for (const QWidget *w = &widget; w; w = w->parentWidget()) {
        const QVariant flag = w->property(propertyName);
        if (flag.isValid())
            return flag.toBool();
    }
    return false;
}

void setReducesTransparency(QWidget &root, bool on) {
    const QVariant current = root.property(propertyName);
    if (current.isValid() && current.toBool() == on)
        return;
    root.setProperty(propertyName, on);
    root.update();
    for (QWidget *child : root.findChildren<QWidget *>())
        child->update();
}

void followReduceTransparency(QWidget &root, SettingsStore &settings) {
    setReducesTransparency(root, settings.reduceTransparency());
    QObject::connect(&settings, &SettingsStore::reduceTransparencyChanged, &root,
                     [&root](bool on) { setReducesTransparency(root, on); });
}

} // namespace quillmere
