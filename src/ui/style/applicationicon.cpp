#include "ui/style/applicationicon.h"

#include "core/util/applicationid.h"

#include <QFile>
#include <QIconEngine>

#include <utility>

namespace quillmere {

namespace {

// The built-in picture, read the first time something draws it. Many sessions never do
// (Wayland compositors take the icon from the desktop file), and reading it loads the SVG
// renderer and its library for the rest of the run.
class BuiltInIconEngine final : public QIconEngine {
public:
    explicit BuiltInIconEngine(QString path)
        : m_path(std::move(path)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return m_icon.isNull() ? !QFile::exists(m_path) : false; }
    QString key() const override { return QStringLiteral("quillmere-built-in"); }
    QIconEngine *clone() const override { return new BuiltInIconEngine(*this); }

private:
    BuiltInIconEngine(const BuiltInIconEngine &) = default;

    const QIcon &icon() {
        if (m_icon.isNull())
            m_icon = QIcon(m_path);
        return m_icon;
    }

    QString m_path;
    QIcon m_icon;
};

} // namespace

QString builtInApplicationIconPath() {
    return QStringLiteral(":/quillmere/application-icon.svg");
}

QIcon applicationIcon() {
    return QIcon::fromTheme(applicationId(),
                            QIcon(new BuiltInIconEngine(builtInApplicationIconPath())));
}

} // namespace quillmere
