#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QWidget>

#include <functional>

namespace quillmere {

// Header only: the support library does not link QtWidgets, the widget tests do.

// The names, descriptions and values screen readers get from everything shown under `root`.
inline QStringList accessibleTexts(QWidget *root) {
    QStringList texts;
    const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        if (!node || node->state().invisible)
            return;
        for (const auto role : {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
            const QString text = node->text(role);
            if (!text.isEmpty())
                texts.append(text);
        }
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(root));
    return texts;
}

// Every text a visible label or button under `root` shows that screen readers cannot reach.
inline QStringList unreadableTexts(QWidget *root) {
    const QStringList readable = accessibleTexts(root);
    QStringList missing;
    const auto check = [&](const QWidget *widget, const QString &text) {
        if (!text.isEmpty() && widget->isVisibleTo(root) && !readable.contains(text))
            missing.append(text);
    };
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        // Rich text is read by what it shows, not by its markup.
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        check(label,
              rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text());
    }
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        check(button, button->text());
        // An icon-only button must still have a name.
        if (button->text().isEmpty() && button->isVisibleTo(root) &&
            button->accessibleName().isEmpty())
            missing.append(QStringLiteral("<unnamed ") + button->objectName() +
                           QStringLiteral(">"));
    }
    return missing;
}

} // namespace quillmere
