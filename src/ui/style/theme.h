#pragma once

#include "core/model/accountdetails.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace quillmere {

// The program's named colours in its light or dark palette.
QColor namedColor(NamedColor color, bool dark);
// The same, for the palette in use: the window, text, secondary text and accent colours come
// from the palette itself, so they match the desktop's when the app follows it.
QColor namedColor(NamedColor color, const QPalette &palette);
// Whether a palette reads as dark (its window colour is dark).
bool isDarkPalette(const QPalette &palette);
// The complete widget palette of the light or dark appearance, built from the named colours.
QPalette themePalette(bool dark);

// Where a tint or translucent fill is used; each has a normal and a reduce-transparency opacity.
enum class TintRole {
    selectedTab,      // 0.2, 0.3
    faintFill,        // 0.05, 0.25: section cards, events card, support block
    softFill,         // 0.1, 0.2: status and travel cards, small tinted buttons
    cardFill,         // 0.1, 0.4: badges, chain card, action buttons, rows, credit cards
    mediumFill,       // 0.15, 0.4: armory buttons, the send button
    feedbackButton,   // 0.2, 0.4
    barTrack,         // 0.3, 0.5: bar track fill and outline
    progressTrack,    // 0.2, 0.5: flight progress track
    barFillEnd,       // 0.7, 0.9: trailing end of a bar's gradient
    barGlow,          // 0.5, 0.7
    cardBackground,   // 0.95, 1.0: window-coloured floating card
    loadingBackdrop,  // 0.4 black, or the opaque window colour
    feedbackBackdrop, // 0.3 black, or the opaque window colour
};

qreal tintOpacity(TintRole role, bool reduceTransparency);
// `color` with the role's opacity as its alpha.
QColor tinted(const QColor &color, TintRole role, bool reduceTransparency);
// The dimming colour of a full-window overlay: translucent black, or with reduced transparency
// the opaque window background.
QColor backdropColor(TintRole role, bool reduceTransparency, const QPalette &palette);

enum class FontRole { title, title2, title3, headline, subheadline, body, caption, caption2 };

// Text styles derived from the application font, so they follow the desktop's font size.
QFont font(FontRole role);

// Rich text for a label: emoji runs (flags, "✈️" and other pictographs) are set in the colour
// emoji font, everything else is HTML-escaped and keeps the label's font. Setting the emoji
// font for the whole text would turn digits into emoji glyphs.
QString withEmojiFont(const QString &plainText);
// The width `plainText` takes in `font` as withEmojiFont() shows it.
qreal emojiTextWidth(const QString &plainText, const QFont &font);
// `plainText` itself when it fits `width` as withEmojiFont() shows it in `font`; otherwise its
// longest start that fits with "…" after it, cut between characters as the reader sees them, so
// no emoji loses a part.
QString elidedEmojiText(const QString &plainText, const QFont &font, qreal width);

} // namespace quillmere
