#include "ui/widgets/clampedlabel.h"

#include "ui/style/contrast.h"
#include "ui/widgets/paintedbackground.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace quillmere {

namespace {

// Lines read left to right whatever script a name in them is written in: a name in Arabic or
// Hebrew keeps its own direction inside the line, but does not turn the whole line around.
QTextOption lineOption() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    return option;
}

} // namespace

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
    m_cachedWidth = -1;
    setAccessibleName(text);
    relayout();
}

QString ClampedLabel::clamp(const QString &text, const QFont &font, int width, int maxLines) {
    if (width <= 0 || text.isEmpty())
        return text;
    QTextLayout layout(text, font);
    layout.setTextOption(lineOption());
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
    if (width == m_cachedWidth)
        return m_cachedHeight;
    const QString shown = clamp(m_fullText, font(), width, m_maxLines);
    // Lines as clamp() broke them; a line that still wraps here counts as it is drawn.
    int lines = 0;
    for (const QString &line : shown.split(QLatin1Char('\n')))
        lines += wrappedLineCount(line, font(), width);
    m_cachedWidth = width;
    m_cachedHeight = std::max(1, std::min(lines, m_maxLines)) * QFontMetrics(font()).lineSpacing();
    return m_cachedHeight;
}

int ClampedLabel::wrappedLineCount(const QString &text, const QFont &font, int width) {
    if (width <= 0 || text.isEmpty())
        return 1;
    QTextLayout layout(text, font);
    layout.setTextOption(lineOption());
    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return std::max(1, count);
}

QSize ClampedLabel::sizeHint() const {
    const QFontMetrics fm(font());
    const int width = std::min(fm.horizontalAdvance(m_fullText), 240);
    return {width, heightForWidth(std::max(width, 1))};
}

QSize ClampedLabel::minimumSizeHint() const {
    return {0, QFontMetrics(font()).lineSpacing()};
}

QColor ClampedLabel::drawnTextColor() const {
    return readableText(palette().color(QPalette::Active, foregroundRole()),
                        backgroundBehind(*this));
}

void ClampedLabel::paintEvent(QPaintEvent *) {
    // Drawn line by line with the same breaks the height was measured with.
    QPainter painter(this);
    painter.setPen(drawnTextColor());
    const QRect area = contentsRect();
    const qreal lineSpacing = QFontMetrics(font()).lineSpacing();
    const QTextOption option = lineOption();
    int drawn = 0;
    for (const QString &part : QLabel::text().split(QLatin1Char('\n'))) {
        QTextLayout layout(part, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid() && drawn < m_maxLines;
             line = layout.createLine()) {
            line.setLineWidth(area.width());
            line.setPosition(QPointF(0, drawn * lineSpacing));
            ++drawn;
        }
        layout.endLayout();
        layout.draw(&painter, area.topLeft());
        if (drawn >= m_maxLines)
            break;
    }
}

void ClampedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    relayout();
}

void ClampedLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_cachedWidth = -1;
        relayout();
    }
}

void ClampedLabel::relayout() {
    const QString shown = clamp(m_fullText, font(), contentsRect().width(), m_maxLines);
    if (shown != QLabel::text() || QLabel::text().isNull()) {
        setText(shown);
        updateGeometry();
    }
}

} // namespace quillmere
