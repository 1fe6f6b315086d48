#pragma once

#include "core/model/accountdetails.h"
#include "ui/widgets/actionbutton.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QVBoxLayout;
class QWidget;

namespace quillmere {

struct ScreenContext;

// A game page one button opens.
struct PageShortcut {
    QString title;
    QString symbol;
    NamedColor color;
    std::optional<QUrl> page;
    QString objectName;
};

// Lays `screen` out as a scroll area as tall as its content, holding one column with the
// default padding and 12 px between blocks; returns that column.
QVBoxLayout *accountScreenColumn(QWidget *screen);

// Buttons 8 px apart sharing the row's width, each opening its page through the browser
// launcher (a page that does not form a URL opens nothing).
QWidget *shortcutRow(const QList<PageShortcut> &shortcuts, const ScreenContext &context,
                     QWidget *parent);
ActionButton *shortcutButton(const PageShortcut &shortcut, ActionButton::Size size,
                             const ScreenContext &context, QWidget *parent);

} // namespace quillmere
