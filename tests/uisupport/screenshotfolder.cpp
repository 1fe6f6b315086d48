#include "uisupport/screenshotfolder.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace quillmere {

bool ScreenshotFolder::open() {
    QString dir = qEnvironmentVariable("QUILLMERE_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        m_temporary = std::make_unique<QTemporaryDir>();
        if (!m_temporary->isValid())
            return false;
        dir = m_temporary->path();
    }
    if (!QDir().mkpath(dir))
        return false;
    m_dir = QDir(dir);
    qInfo("Screenshots go to %s", qPrintable(dir));
    return true;
}

QString ScreenshotFolder::pathFor(const QString &name) const {
    return m_dir.filePath(name + QLatin1Char('-') + QString::fromLatin1(QTest::currentDataTag()) +
                          QStringLiteral(".png"));
}

bool ScreenshotFolder::save(QWidget &widget, const QString &name) const {
    QApplication::processEvents();
    return widget.grab().save(pathFor(name));
}

void addAppearanceRows(bool reducedToo) {
    QTest::addColumn<AppearanceMode>("mode");
    QTest::addColumn<bool>("reduce");
    QTest::newRow("light") << AppearanceMode::light << false;
    QTest::newRow("dark") << AppearanceMode::dark << false;
    if (reducedToo)
        QTest::newRow("dark-reduced") << AppearanceMode::dark << true;
}

} // namespace quillmere
