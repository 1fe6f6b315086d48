#include "ui/widgets/clampedlabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>

namespace quillmere {

ClampedLabel::ClampedLabel(int maxLines, FontRole role, QWidget *parent)
    : QLabel(parent)
    , m_maxLines(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(quillmere::font(role));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ClampedLabel::setFullText(const QString &text) {
    if (text == m_fullText && !QLabel::text().isNull())
        return;
    m_fullText = text;
    setAccessibleName(text);
    relayout();
}

QString ClampedLabel::clamp(const QString &text, const QFont &font, int width, int maxLines) {
    if (width <= 0 || text.isEmpty())
        return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<std::pair<int, int>> lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.append({line.textStart(), line.textLength()});
        if (lines.size() > maxLines)
            break;
    }
    layout.endLayout();
    if (lines.size() <= maxLines)
        return text;

    QStringList shown;
    for (int i = 0; i < maxLines - 1; ++i)
        shown << text.mid(lines[i].first, lines[i].second).trimmed();
    const QString rest = text.mid(lines[maxLines - 1].first).simplified();
    shown << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    return shown.join(QLatin1Char('\n'));
}

int ClampedLabel::heightForWidth(int width) const {
    const QString shown = clamp(m_fullText, font(), width, m_maxLines);
    const QFontMetrics fm(font());
    const int lines = int(shown.count(QLatin1Char('\n'))) + 1;
    if (shown == m_fullText) {
        const QRect bounds =
            fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignLeft, shown);
        return std::min(bounds.height(), m_maxLines * fm.lineSpacing());
    }
    return lines * fm.lineSpacing();
}

QSize ClampedLabel::sizeHint() const {
    const QFontMetrics fm(font());
    const int width = std::min(fm.horizontalAdvance(m_fullText), 240);
    return {width, heightForWidth(std::max(width, 1))};
}

QSize ClampedLabel::minimumSizeHint() const {
    return {0, QFontMetrics(font()).lineSpacing()};
}

void ClampedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    relayout();
}

void ClampedLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        relayout();
}

void ClampedLabel::relayout() {
    const QString shown = clamp(m_fullText, font(), contentsRect().width(), m_maxLines);
    if (shown != QLabel::text() || QLabel::text().isNull())
        setText(shown);
    updateGeometry();
}

} // namespace quillmere
