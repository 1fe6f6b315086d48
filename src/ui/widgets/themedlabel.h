#pragma once

#include "ui/style/theme.h"

#include <QLabel>

#include <optional>

namespace quillmere {

// A label in one of the program's text styles and named colours. The colour is looked up again
// whenever the palette changes, so light/dark switches need no restyling by the owner.
class ThemedLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemedLabel)
public:
    // Without a colour the label uses the palette's text colour.
    explicit ThemedLabel(const QString &text, FontRole font = FontRole::body,
                         std::optional<NamedColor> color = std::nullopt, QWidget *parent = nullptr);

    void setFontRole(FontRole role, QFont::Weight weight = QFont::Normal);
    // The system's fixed-width face, for code-like text (API selection names). Figures do not
    // need it: the text face's own digits are tabular, as the Status tab shows them.
    void setMonospace(bool on);
    void setColorRole(std::optional<NamedColor> color);
    std::optional<NamedColor> colorRole() const { return m_color; }
    void setOpacity(qreal opacity);
    // The colour the text is asked to have: the named colour at the label's opacity.
    QColor requestedColor() const;
    // The colour the text is drawn in right now: the requested one, or where that would not
    // read on the background behind the label, a shade of it that does.
    QColor textColor() const;

    // One line that gives way to its neighbours and ends in "…" where it does not fit. The
    // whole text is the tooltip (while cut short) and what screen readers read.
    void setElidedText(const QString &text);
    QString fullText() const { return m_elides ? m_fullText : text(); }
    // The elided text's emoji in the colour emoji font (see withEmojiFont), measured as drawn.
    // Screen readers still get the plain text.
    void setEmojiFont(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyFont();
    void applyColor();
    void applyElision();

    FontRole m_fontRole;
    QFont::Weight m_weight = QFont::Normal;
    bool m_monospace = false;
    std::optional<NamedColor> m_color;
    qreal m_opacity = 1.0;
    bool m_applying = false;
    bool m_elides = false;
    bool m_emoji = false;
    QString m_fullText;
};

} // namespace quillmere
