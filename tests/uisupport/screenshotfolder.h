#pragma once

#include "ui/style/appearance.h"

#include <QDir>
#include <QMetaType>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QWidget;

Q_DECLARE_METATYPE(quillmere::AppearanceMode)

namespace quillmere {

// Where the screenshot tests put their PNGs for review: $QUILLMERE_SCREENSHOT_DIR, or else a
// temporary folder of the test's own, named in the log.
class ScreenshotFolder {
public:
    // Makes the folder; false when it cannot be made.
    bool open();
    // "<name>-<row>.png" in the folder, the row being the running test row (its appearance).
    QString pathFor(const QString &name) const;
    // The widget as it is drawn once pending events are handled.
    bool save(QWidget &widget, const QString &name) const;

private:
    std::unique_ptr<QTemporaryDir> m_temporary;
    QDir m_dir;
};

// The rows every screenshot test renders, in columns "mode" and "reduce": light and dark, and
// with `reducedToo` dark with reduced transparency as well.
void addAppearanceRows(bool reducedToo);

} // namespace quillmere
