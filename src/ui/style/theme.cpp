#include "ui/style/theme.h"

#include "ui/style/contrast.h"

#include <QGuiApplication>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace quillmere {

QColor namedColor(NamedColor color, bool dark) {
    // Close to the usual system palettes; the dark variants are lifted for dark backgrounds.
    switch (color) {
    case NamedColor::green:
        return dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x28, 0xA7, 0x45);
    case NamedColor::red:
        return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
    case NamedColor::orange:
        return dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00);
    case NamedColor::blue:
        return dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
    case NamedColor::gray:
        return dark ? QColor(0x98, 0x98, 0x9D) : QColor(0x8E, 0x8E, 0x93);
    case NamedColor::yellow:
        return dark ? QColor(0xFF, 0xD6, 0x0A) : QColor(0xE6, 0xB8, 0x00);
    case NamedColor::purple:
        return dark ? QColor(0xBF, 0x5A, 0xF2) : QColor(0xAF, 0x52, 0xDE);
    case NamedColor::pink:
        return dark ? QColor(0xFF, 0x37, 0x5F) : QColor(0xFF, 0x2D, 0x55);
    case NamedColor::cyan:
        return dark ? QColor(0x64, 0xD2, 0xFF) : QColor(0x32, 0xAD, 0xE6);
    case NamedColor::white:
        return QColor(0xFF, 0xFF, 0xFF);
    case NamedColor::black:
        return QColor(0x00, 0x00, 0x00);
    case NamedColor::accent:
        return dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
    case NamedColor::accentFill:
        // The accent darkened just enough for white text (4.65:1 in both).
        return dark ? QColor(0x09, 0x73, 0xDE) : QColor(0x00, 0x70, 0xEB);
    case NamedColor::primary:
        return dark ? QColor(0xF2, 0xF2, 0xF7) : QColor(0x1D, 0x1D, 0x1F);
    case NamedColor::secondary:
        return dark ? QColor(0x98, 0x98, 0x9F) : QColor(0x6E, 0x6E, 0x73);
    case NamedColor::windowBackground:
        return dark ? QColor(0x1E, 0x1E, 0x20) : QColor(0xEC, 0xEC, 0xEE);
    }
    return {};
}

bool isDarkPalette(const QPalette &palette) {
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

namespace {

// A desktop's palette has its accent in Highlight. Our own put the fill shade there, since Qt
// draws its selections (menus, lists, selected text) in white on it, and keep the accent itself
// as the link colour.
QColor accentOf(const QPalette &palette) {
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor link = palette.color(QPalette::Active, QPalette::Link);
    const bool dark = isDarkPalette(palette);
    if (highlight == namedColor(NamedColor::accentFill, dark) &&
        link == namedColor(NamedColor::accent, dark))
        return link;
    return highlight;
}

} // namespace

QColor namedColor(NamedColor color, const QPalette &palette) {
    switch (color) {
    case NamedColor::windowBackground:
        return palette.color(QPalette::Active, QPalette::Window);
    case NamedColor::primary:
        return palette.color(QPalette::Active, QPalette::WindowText);
    case NamedColor::secondary:
        return palette.color(QPalette::Active, QPalette::PlaceholderText);
    case NamedColor::accent:
        return accentOf(palette);
    case NamedColor::accentFill:
        return readableFill(palette.color(QPalette::Active, QPalette::Highlight), Qt::white);
    default:
        return namedColor(color, isDarkPalette(palette));
    }
}

QPalette themePalette(bool dark) {
    const auto c = [dark](NamedColor n) { return namedColor(n, dark); };
    const QColor window = c(NamedColor::windowBackground);
    const QColor text = c(NamedColor::primary);
    const QColor base = dark ? QColor(0x2A, 0x2A, 0x2D) : QColor(0xFF, 0xFF, 0xFF);
    const QColor button = dark ? QColor(0x3A, 0x3A, 0x3D) : QColor(0xF6, 0xF6, 0xF8);
    const QColor accent = c(NamedColor::accent);
    const QColor disabled = dark ? QColor(0x6A, 0x6A, 0x70) : QColor(0xA8, 0xA8, 0xAD);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, dark ? window.lighter(115) : window.darker(104));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, c(NamedColor::secondary));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, c(NamedColor::red));
    p.setColor(QPalette::Light, button.lighter(130));
    p.setColor(QPalette::Midlight, button.lighter(115));
    p.setColor(QPalette::Mid, button.darker(130));
    p.setColor(QPalette::Dark, button.darker(160));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, c(NamedColor::accentFill));
    p.setColor(QPalette::HighlightedText, QColor(0xFF, 0xFF, 0xFF));
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::LinkVisited, c(NamedColor::purple));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    p.setColor(QPalette::Disabled, QPalette::Highlight, disabled);
    return p;
}

qreal tintOpacity(TintRole role, bool reduceTransparency) {
    const bool r = reduceTransparency;
    switch (role) {
    case TintRole::selectedTab:
        return r ? 0.3 : 0.2;
    case TintRole::faintFill:
        return r ? 0.25 : 0.05;
    case TintRole::softFill:
        return r ? 0.2 : 0.1;
    case TintRole::cardFill:
        return r ? 0.4 : 0.1;
    case TintRole::mediumFill:
        return r ? 0.4 : 0.15;
    case TintRole::feedbackButton:
        return r ? 0.4 : 0.2;
    case TintRole::barTrack:
        return r ? 0.5 : 0.3;
    case TintRole::progressTrack:
        return r ? 0.5 : 0.2;
    case TintRole::barFillEnd:
        return r ? 0.9 : 0.7;
    case TintRole::barGlow:
        return r ? 0.7 : 0.5;
    case TintRole::cardBackground:
        return r ? 1.0 : 0.95;
    case TintRole::loadingBackdrop:
        return r ? 1.0 : 0.4;
    case TintRole::feedbackBackdrop:
        return r ? 1.0 : 0.3;
    }
    return 1.0;
}

QColor tinted(const QColor &color, TintRole role, bool reduceTransparency) {
    QColor result = color;
    result.setAlphaF(float(color.alphaF() * tintOpacity(role, reduceTransparency)));
    return result;
}

QColor backdropColor(TintRole role, bool reduceTransparency, const QPalette &palette) {
    if (reduceTransparency)
        return namedColor(NamedColor::windowBackground, palette);
    return tinted(QColor(0, 0, 0), role, false);
}

QFont font(FontRole role) {
    QFont f = QGuiApplication::font();
    // Scale from the desktop's body size; keep pixel sizes so layouts in points hold.
    qreal base = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 4.0 / 3.0;
    if (base <= 0)
        base = 13;
    const auto sized = [&](qreal factor, QFont::Weight weight = QFont::Normal) {
        f.setPixelSize(std::max(8, int(std::lround(base * factor))));
        f.setWeight(weight);
        return f;
    };
    switch (role) {
    case FontRole::title:
        return sized(1.7);
    case FontRole::title2:
        return sized(1.3);
    case FontRole::title3:
        return sized(1.15);
    case FontRole::headline:
        return sized(1.0, QFont::DemiBold);
    case FontRole::subheadline:
        return sized(0.9);
    case FontRole::body:
        return sized(1.0);
    case FontRole::caption:
        return sized(0.8);
    case FontRole::caption2:
        return sized(0.72);
    }
    return f;
}

namespace {

bool isRegionalIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Pictographs that render as emoji by themselves.
bool isEmojiPictograph(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x1FC00 && c <= 0x1FFFD);
}

// Marks that belong to the emoji before them: variation selector, keycap, skin tones, tags.
bool isEmojiContinuation(char32_t c) {
    return c == 0xFE0F || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

} // namespace

QString withEmojiFont(const QString &plainText) {
    const QList<uint> cps = plainText.toUcs4();
    const qsizetype n = cps.size();
    const auto at = [&](qsizetype i) { return i < n ? char32_t(cps.at(i)) : char32_t(0); };
    // An emoji starts at a pictograph, or at a non-ASCII symbol asking for emoji presentation
    // (U+2708 U+FE0F). ASCII stays text, so digits and "#" never switch font.
    const auto startsEmoji = [&](qsizetype i) {
        return isEmojiPictograph(at(i)) || (at(i) > 0x7F && at(i + 1) == 0xFE0F);
    };
    const auto append = [](QString &s, char32_t c) { s += QString::fromUcs4(&c, 1); };

    QString out;
    QString plain; // text not yet escaped
    for (qsizetype i = 0; i < n;) {
        if (!startsEmoji(i)) {
            append(plain, at(i++));
            continue;
        }
        QString run;
        while (i < n && startsEmoji(i)) {
            const char32_t head = at(i++);
            append(run, head);
            // A flag is a pair of regional indicators.
            if (isRegionalIndicator(head) && isRegionalIndicator(at(i)))
                append(run, at(i++));
            while (i < n && isEmojiContinuation(at(i)))
                append(run, at(i++));
            // A zero-width joiner glues the next pictograph into the same emoji.
            if (at(i) == 0x200D && startsEmoji(i + 1))
                append(run, at(i++));
        }
        out += plain.toHtmlEscaped();
        plain.clear();
        out += QStringLiteral("<span style=\"font-family:'Noto Color Emoji'\">") +
               run.toHtmlEscaped() + QStringLiteral("</span>");
    }
    out += plain.toHtmlEscaped();
    return out;
}

qreal emojiTextWidth(const QString &plainText, const QFont &font) {
    if (plainText.isEmpty())
        return 0;
    // Laid out as a label lays out its rich text.
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.setHtml(withEmojiFont(plainText));
    return document.idealWidth();
}

QString elidedEmojiText(const QString &plainText, const QFont &font, qreal width) {
    if (emojiTextWidth(plainText, font) <= width)
        return plainText;
    QList<qsizetype> cuts;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, plainText);
    for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < plainText.size();
         at = graphemes.toNextBoundary())
        cuts.append(at);
    const QString ellipsis = QStringLiteral("\u2026");
    const auto fits = [&](qsizetype cut) {
        return emojiTextWidth(plainText.left(cut) + ellipsis, font) <= width;
    };
    // Widths grow with every character, so the longest start that fits is found by halving.
    qsizetype low = 0;
    qsizetype high = cuts.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (fits(cuts.at(middle)))
            low = middle + 1;
        else
            high = middle;
    }
    return low == 0 ? ellipsis : plainText.left(cuts.at(low - 1)) + ellipsis;
}

} // namespace quillmere
