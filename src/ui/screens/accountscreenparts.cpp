#include "ui/screens/accountscreenparts.h"

#include "ui/screens/pagelinks.h"
#include "ui/screens/screencontext.h"
#include "ui/widgets/fitscrollarea.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillmere {

namespace {
constexpr int defaultPadding = 16;
} // namespace

QVBoxLayout *accountScreenColumn(QWidget *screen) {
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new FitScrollArea(screen);
    scroll->setObjectName(screen->objectName() + QStringLiteral("ScrollArea"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
    column->setSpacing(12);
    scroll->setContent(content);
    outer->addWidget(scroll);
    return column;
}

ActionButton *shortcutButton(const PageShortcut &shortcut, ActionButton::Size size,
                             const ScreenContext &context, QWidget *parent) {
    auto *button = new ActionButton(shortcut.title, shortcut.symbol, shortcut.color, size, parent);
    button->setObjectName(shortcut.objectName);
    button->setCursor(Qt::PointingHandCursor);
    const std::optional<QUrl> page = shortcut.page;
    UrlOpener *opener = &context.opener;
    QObject::connect(button, &ActionButton::clicked, button,
                     [opener, page] { openIfValid(*opener, page); });
    return button;
}

QWidget *shortcutRow(const QList<PageShortcut> &shortcuts, const ScreenContext &context,
                     QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const PageShortcut &shortcut : shortcuts)
        layout->addWidget(shortcutButton(shortcut, ActionButton::Size::regular, context, row), 1);
    return row;
}

} // namespace quillmere
