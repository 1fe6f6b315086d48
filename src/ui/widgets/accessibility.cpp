#include "ui/widgets/accessibility.h"

#include "ui/widgets/childinterfaces.h"
#include "ui/widgets/partaccessible.h"
#include "ui/widgets/segmentedcontrol.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/tabbutton.h"
#include "ui/widgets/trendplot.h"
#include "ui/widgets/trendplotaccessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QPointer>

namespace quillmere {

namespace {

class SegmentAccessible final : public PartAccessible<SegmentedControl>,
                                public QAccessibleActionInterface {
public:
    using PartAccessible::PartAccessible;

    bool isValid() const override { return owner() && index() < owner()->labels().size(); }

    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return owner()->labels().at(index());
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        return onScreen(owner()->segmentRect(index()));
    }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.checkable = true;
        s.checked = owner()->currentIndex() == index();
        // The control moves its selection with the arrow keys; the selected segment is where
        // the focus is, so each change is announced.
        s.focusable = owner()->focusPolicy() != Qt::NoFocus;
        s.focused = s.checked && owner()->hasFocus();
        s.disabled = !owner()->isEnabled();
        s.invisible = !owner()->isVisible();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        if (isValid() && name == pressAction())
            owner()->activate(index());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

class SegmentedControlAccessible final : public QAccessibleWidget {
public:
    explicit SegmentedControlAccessible(SegmentedControl *control)
        : QAccessibleWidget(control, QAccessible::Grouping) {}

    int childCount() const override { return int(control()->labels().size()); }
    QAccessibleInterface *child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        return m_children.at(index, [this](int i) { return new SegmentAccessible(control(), i); });
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return m_children.indexOf(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        const QPoint local = control()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i) {
            if (control()->segmentRect(i).contains(local))
                return child(i);
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        const int current = control()->currentIndex();
        return control()->hasFocus() && current >= 0 ? child(current) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            QString name = QAccessibleWidget::text(t);
            if (!name.isEmpty())
                return name;
        }
        if (t == QAccessible::Value) {
            const int current = control()->currentIndex();
            return current >= 0 ? control()->labels().at(current) : QString();
        }
        return QAccessibleWidget::text(t);
    }

private:
    SegmentedControl *control() const { return static_cast<SegmentedControl *>(widget()); }
    mutable ChildInterfaces m_children;
};

class SymbolButtonAccessible : public QAccessibleWidget {
public:
    explicit SymbolButtonAccessible(SymbolButton *button,
                                    QAccessible::Role role = QAccessible::Button)
        : QAccessibleWidget(button, role) {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = button()->isCheckable();
        s.checked = button()->isChecked();
        s.pressed = button()->isDown();
        // Our checkable symbol buttons open and close something (the add panel, a price alert's
        // editor). AT-SPI has no toggle role for Qt's buttons, and screen readers read no checked
        // state on a push button, but they do read it expanded or collapsed.
        s.expandable = s.checkable;
        s.expanded = s.checkable && s.checked;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override {
        if (name == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

protected:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// A tab reads as "Travel, tab, selected": a page tab whose selection is a state, not a colour.
class TabButtonAccessible final : public SymbolButtonAccessible {
public:
    explicit TabButtonAccessible(TabButton *button)
        : SymbolButtonAccessible(button, QAccessible::PageTab) {}

    QAccessible::State state() const override {
        QAccessible::State s = SymbolButtonAccessible::state();
        s.selectable = true;
        s.selected = static_cast<TabButton *>(widget())->isSelected();
        return s;
    }
};

// Qt names a combo box by its current text on Linux, where a label would be linked to it by a
// relation. Ours carry their own names ("Preferred Browser"); the choice is the value, and also
// the box's text: AT-SPI carries no value text, and screen readers read a closed box's choice
// from its text.
class ComboBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ComboBoxAccessible(QComboBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {
        addControllingSignal(QStringLiteral("activated(int)"));
    }

    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Read-only text: the current choice.
    QString text(int startOffset, int endOffset) const override {
        return box()->currentText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->currentText().size()); }
    void selection(int, int *startOffset, int *endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value ||
            (t == QAccessible::Name && box()->accessibleName().isEmpty()))
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.hasPopup = true;
        s.expanded = box()->view() && box()->view()->isVisible();
        return s;
    }
    // The list of choices, as Qt's own combo box offers it.
    int childCount() const override { return box()->view() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override {
        return index == 0 && box()->view() ? QAccessible::queryAccessibleInterface(box()->view())
                                           : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return child && box()->view() && child->object() == box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override {
        if (name == showMenuAction() || name == pressAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *factory(const QString &, QObject *object) {
    if (auto *control = qobject_cast<SegmentedControl *>(object))
        return new SegmentedControlAccessible(control);
    if (auto *box = qobject_cast<QComboBox *>(object); box && !box->isEditable())
        return new ComboBoxAccessible(box);
    if (auto *plot = qobject_cast<TrendPlot *>(object))
        return makeTrendPlotAccessible(plot);
    if (auto *tab = qobject_cast<TabButton *>(object))
        return new TabButtonAccessible(tab);
    if (auto *button = qobject_cast<SymbolButton *>(object))
        return new SymbolButtonAccessible(button);
    return nullptr;
}

} // namespace

void installAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quillmere
