#pragma once

#include "ui/style/theme.h"

#include <QLabel>

#include <optional>

namespace quillmere {

// A word-wrapped label that shows at most a given number of lines and ends the last with "…".
// Screen readers get the whole text.
class ClampedLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClampedLabel)
public:
    ClampedLabel(int maxLines, FontRole font, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }

    // The text as shown in `width` pixels with these metrics (pure, for tests).
    static QString clamp(const QString &text, const QFont &font, int width, int maxLines);

    static int wrappedLineCount(const QString &text, const QFont &font, int width);

    // The text colour as drawn now, in a shade that reads on the background behind the label.
    QColor drawnTextColor() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();

    int m_maxLines;
    QString m_fullText;
    // Layouts ask for the height at the same width many times; the text layout is costly.
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

} // namespace quillmere
