#pragma once

#include "ui/widgets/roundedpanel.h"

namespace quillmere {

class ThemedLabel;

// One battle-stat tile: the formatted value in the tint colour over its name, on a tinted
// rounded background that takes the width it is offered.
class StatItem final : public RoundedPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatItem)
public:
    StatItem(const QString &label, NamedColor color, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const;
    QString label() const;
    NamedColor color() const { return m_color; }

private:
    NamedColor m_color;
    ThemedLabel *m_value = nullptr;
    ThemedLabel *m_label = nullptr;
};

} // namespace quillmere
