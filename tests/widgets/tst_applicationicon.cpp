// The icon of the app's windows: the installed one from the icon theme, the built-in copy of the
// same picture otherwise. Either has to draw (X11 taskbars get its pixels, not its name).
#include "core/util/applicationid.h"
#include "ui/style/applicationicon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

using namespace quillmere;

namespace {

// True if at least one pixel is not fully transparent. An icon can be non-null and still draw
// nothing, which is what this tells apart.
bool drawsSomething(const QIcon &icon, int size) {
    const QImage image = icon.pixmap(size).toImage();
    // An icon without a picture gives a null image, and QIcon may return a smaller pixmap than
    // asked for. Both count as not drawn.
    if (image.isNull() || image.width() != size)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

// Linux lists the libraries mapped into the process in this file, so the SVG library's name
// appears once it is loaded. False if the file can't be opened.
bool svgRendererLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Svg");
}

} // namespace

class TestApplicationIcon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // First, while nothing in this process has drawn an SVG yet.
    void builtInCopyIsReadWhenFirstDrawn() {
        // The sole theme path is an empty directory, so no installed icon can be found there.
        QIcon::setThemeSearchPaths({m_empty.path()});
        QVERIFY(!svgRendererLoaded());
        const QIcon icon = applicationIcon();
        QVERIFY(!icon.isNull());
        // Making the icon must not load the SVG library; drawing it, just below, must.
        QVERIFY(!svgRendererLoaded());
        QVERIFY(drawsSomething(icon, 24));
        QVERIFY(svgRendererLoaded());
    }

    void builtInCopyWhenNotInstalled() {
        QIcon::setThemeSearchPaths({m_empty.path()});
        const QIcon icon = applicationIcon();
        QVERIFY(!icon.isNull());
        // An icon taken from a theme carries its name, so an empty one marks the built-in copy.
        QVERIFY(icon.name().isEmpty());
        for (int size : {16, 32, 48, 128})
            QVERIFY2(drawsSomething(icon, size), qPrintable(QString::number(size)));
    }

    void installedIconFromTheTheme() {
        QTemporaryDir data;
        const QString theme = data.filePath(QStringLiteral("icons/hicolor"));
        QVERIFY(QDir().mkpath(theme + QStringLiteral("/scalable/apps")));
        QFile index(theme + QStringLiteral("/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // Qt needs this index to accept the directory as a theme. The range 16 to 512 covers the
        // 48 drawn below.
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n[scalable/apps]\n"
                    "Size=48\nMinSize=16\nMaxSize=512\nType=Scalable\n");
        // Closed before the lookup, so that the text is on disk when Qt reads it.
        index.close();
        QVERIFY(QFile::copy(QStringLiteral(QUILLMERE_TEST_DATA "/../../packaging/") +
                                applicationId() + QStringLiteral(".svg"),
                            theme + QStringLiteral("/scalable/apps/") + applicationId() +
                                QStringLiteral(".svg")));
        // The path is the parent directory; the theme name set next picks "hicolor" inside it.
        QIcon::setThemeSearchPaths({data.filePath(QStringLiteral("icons"))});
        QIcon::setThemeName(QStringLiteral("hicolor"));

        const QIcon icon = applicationIcon();
        QCOMPARE(icon.name(), applicationId());
        QVERIFY(drawsSomething(icon, 48));
    }

private:
    // Shared by the two built-in tests and kept empty by both.
    QTemporaryDir m_empty;
};

// Provides the application object that QPixmap needs.
QTEST_MAIN(TestApplicationIcon)
#include "tst_applicationicon.moc"
