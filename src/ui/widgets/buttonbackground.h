#pragma once

#include <QColor>

#include <optional>

class QAbstractButton;
class QPainter;

namespace quillmere {

// What every custom-painted button draws under its content: the rounded fill with the hover
// and press overlay on it, then the ring of keyboard focus. Without a fill, only the ring.
void paintButtonBackground(QPainter &painter, const QAbstractButton &button, qreal radius,
                           const std::optional<QColor> &fill, bool keyboardFocus);

} // namespace quillmere
