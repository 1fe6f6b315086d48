#pragma once

#include <QStringList>
#include <QWidget>

namespace quillmere {

// A row of mutually exclusive segments. It may show no selection at all (a stored value that is
// none of the choices). activated() reports the user's picks only, never setCurrentIndex().
class SegmentedControl final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentedControl)
public:
    explicit SegmentedControl(const QStringList &labels, QWidget *parent = nullptr);

    QStringList labels() const { return m_labels; }
    // -1 for none.
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QRect segmentRect(int index) const;
    // The colour a segment's label is drawn in: white on the selection, the text colour on the
    // track, each in a shade that reads there.
    QColor segmentTextColor(int index) const;
    // What lies under a segment's label.
    QColor segmentBackground(int index) const;
    // Picks a segment as the user would (assistive technologies press segments this way).
    void activate(int index) { pick(index); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    int segmentAt(const QPoint &pos) const;
    QColor trackColor() const;
    void pick(int index);
    // Tells screen readers the focus is on the selected segment.
    void announceFocusedSegment();

    QStringList m_labels;
    int m_current = -1;
    int m_pressed = -1;
};

} // namespace quillmere
