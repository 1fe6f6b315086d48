#include "ui/widgets/card.h"

#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillmere {

namespace {

constexpr int padding = 16;
constexpr int rowSpacing = 8;
constexpr int headerSymbolSize = 14;

} // namespace

Card::Card(const QString &symbol, const QString &title, NamedColor color, QWidget *parent)
    : RoundedPanel(parent) {
    setFill(ThemeFill::tint(color, TintRole::faintFill));
    setCornerRadius(8);
    setAccessibleName(title);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(rowSpacing);

    m_header = new QWidget(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolLabel(symbol, headerSymbolSize, color, m_header));
    m_title = new ThemedLabel(title, FontRole::caption, std::nullopt, m_header);
    m_title->setFontRole(FontRole::caption, QFont::Bold);
    row->addWidget(m_title);
    row->addStretch(1);
    m_layout->addWidget(m_header);
}

} // namespace quillmere
