#include "ui/widgets/themedlabel.h"

#include "ui/style/contrast.h"
#include "ui/widgets/paintedbackground.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace quillmere {

ThemedLabel::ThemedLabel(const QString &text, FontRole font, std::optional<NamedColor> color,
                         QWidget *parent)
    : QLabel(text, parent)
    , m_fontRole(font)
    , m_color(color) {
    setTextFormat(Qt::PlainText);
    applyFont();
    applyColor();
}

void ThemedLabel::setFontRole(FontRole role, QFont::Weight weight) {
    m_fontRole = role;
    m_weight = weight;
    applyFont();
}

void ThemedLabel::setMonospace(bool on) {
    m_monospace = on;
    applyFont();
}

void ThemedLabel::setColorRole(std::optional<NamedColor> color) {
    m_color = color;
    applyColor();
}

void ThemedLabel::setOpacity(qreal opacity) {
    m_opacity = opacity;
    applyColor();
}

QColor ThemedLabel::requestedColor() const {
    // Resolve against what we inherit, not against the colour we set ourselves earlier.
    const QPalette inherited =
        parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    QColor c = m_color ? namedColor(*m_color, inherited)
                       : inherited.color(QPalette::Active, QPalette::WindowText);
    c.setAlphaF(float(c.alphaF() * m_opacity));
    return c;
}

QColor ThemedLabel::textColor() const {
    return readableText(requestedColor(), backgroundBehind(*this));
}

void ThemedLabel::paintEvent(QPaintEvent *event) {
    // The background is only known for certain now: a card may have changed its tint, or the
    // label moved onto another one, without telling us.
    applyColor();
    QLabel::paintEvent(event);
}

void ThemedLabel::setElidedText(const QString &text) {
    m_elides = true;
    m_fullText = text;
    setAccessibleName(text);
    applyElision();
    updateGeometry();
}

void ThemedLabel::setEmojiFont(bool on) {
    m_emoji = on;
    setTextFormat(on ? Qt::RichText : Qt::PlainText);
    applyElision();
    updateGeometry();
}

QSize ThemedLabel::sizeHint() const {
    const QSize hint = QLabel::sizeHint();
    if (!m_elides)
        return hint;
    const QMargins margins = contentsMargins();
    // Rounded up: a text a fraction of a pixel wider than its room is elided.
    const qreal textWidth = m_emoji ? emojiTextWidth(m_fullText, font())
                                    : QFontMetricsF(font()).horizontalAdvance(m_fullText);
    const int width = int(std::ceil(textWidth)) + margins.left() + margins.right() + 2 * margin();
    return {width, hint.height()};
}

QSize ThemedLabel::minimumSizeHint() const {
    if (!m_elides)
        return QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + margins.left() +
                      margins.right() + 2 * margin();
    return {std::min(width, sizeHint().width()), QLabel::minimumSizeHint().height()};
}

void ThemedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    applyElision();
}

void ThemedLabel::applyElision() {
    if (!m_elides)
        return;
    const int width = contentsRect().width() - 2 * margin();
    QString shown = m_fullText;
    if (width > 0)
        shown = m_emoji ? elidedEmojiText(m_fullText, font(), width)
                        : fontMetrics().elidedText(m_fullText, Qt::ElideRight, width);
    const QString drawn = m_emoji ? withEmojiFont(shown) : shown;
    if (drawn != text())
        setText(drawn);
    setToolTip(shown == m_fullText ? QString() : m_fullText);
}

void ThemedLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_elides) {
        applyElision();
        updateGeometry();
    }
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
        applyColor();
        break;
    case QEvent::ApplicationFontChange:
        applyFont();
        break;
    default:
        break;
    }
}

void ThemedLabel::applyFont() {
    QFont f = quillmere::font(m_fontRole);
    if (m_monospace) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPixelSize(f.pixelSize());
        f = fixed;
    }
    if (m_weight != QFont::Normal)
        f.setWeight(m_weight);
    setFont(f);
}

void ThemedLabel::applyColor() {
    // Setting our own palette raises another PaletteChange; the guard and the equality check
    // keep that from looping.
    if (m_applying)
        return;
    m_applying = true;
    const QColor c = textColor();
    QPalette p = palette();
    bool changed = false;
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        if (p.color(group, QPalette::WindowText) != c) {
            p.setColor(group, QPalette::WindowText, c);
            changed = true;
        }
    }
    if (changed)
        setPalette(p);
    m_applying = false;
}

} // namespace quillmere
