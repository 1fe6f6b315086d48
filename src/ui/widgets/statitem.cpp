#include "ui/widgets/statitem.h"

#include "ui/widgets/themedlabel.h"

#include <QVBoxLayout>

namespace quillmere {

StatItem::StatItem(const QString &label, NamedColor color, QWidget *parent)
    : RoundedPanel(parent)
    , m_color(color) {
    setFill(ThemeFill::tint(color, TintRole::cardFill));
    setCornerRadius(4);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(label);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    m_value = new ThemedLabel(QString(), FontRole::caption, color, this);
    m_value->setObjectName(QStringLiteral("statValueLabel"));
    m_value->setFontRole(FontRole::caption, QFont::Bold);
    layout->addWidget(m_value, 0, Qt::AlignHCenter);
    m_label = new ThemedLabel(label, FontRole::caption2, NamedColor::secondary, this);
    m_label->setObjectName(QStringLiteral("statNameLabel"));
    layout->addWidget(m_label, 0, Qt::AlignHCenter);
}

void StatItem::setValue(const QString &value) {
    m_value->setText(value);
    setAccessibleDescription(value);
}

QString StatItem::value() const {
    return m_value->text();
}

QString StatItem::label() const {
    return m_label->text();
}

} // namespace quillmere
