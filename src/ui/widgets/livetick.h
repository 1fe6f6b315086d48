#pragma once

#include <QDateTime>
#include <QObject>

#include "core/util/sharedtick.h"

#include <functional>

class QLabel;
class QWidget;

namespace quillmere {

// Connects one live widget to the shared tick while the widget is visible and has something
// that moves; hidden or settled widgets hold no subscription and are not called.
class LiveTick final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LiveTick)
public:
    using Handler = std::function<void(const QDateTime &now)>;

    // `owner` also parents this object.
    LiveTick(QWidget &owner, SharedTick &tick, Handler handler);

    // Whether the owner currently shows something that changes with time.
    void setWanted(bool wanted);
    bool isWanted() const { return m_wanted; }
    bool isSubscribed() const { return m_subscription.isActive(); }
    SharedTick &tick() const { return m_tick; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reconsider();

    QWidget &m_owner;
    SharedTick &m_tick;
    Handler m_handler;
    bool m_wanted = false;
    TickSubscription m_subscription;
    QMetaObject::Connection m_connection;
};

// Sets a countdown's text and pins the label to its size, so a new second of the same width
// repaints the label alone instead of laying out the whole page again. A text of another width
// (wider or narrower) re-pins it to its new size.
void setTickingText(QLabel &label, const QString &text);
// Pins the label to its size hint again after a font or style change.
void pinToSizeHint(QLabel &label);

} // namespace quillmere
