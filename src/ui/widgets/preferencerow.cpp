#include "ui/widgets/preferencerow.h"

#include "ui/widgets/symbollabel.h"

#include <QHBoxLayout>

namespace quillmere {

namespace {

constexpr int symbolBox = 20;
constexpr int symbolSize = 15;

} // namespace

PreferenceRow::PreferenceRow(const QString &symbol, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    auto *icon = new SymbolLabel(symbol, symbolSize, NamedColor::secondary, this);
    icon->setBoxWidth(symbolBox);
    m_layout->addWidget(icon);
}

void PreferenceRow::addWidget(QWidget *widget, int stretch) {
    m_layout->addWidget(widget, stretch);
}

void PreferenceRow::addStretch(int stretch) {
    m_layout->addStretch(stretch);
}

} // namespace quillmere
