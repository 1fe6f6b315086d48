#pragma once

#include <QWidget>

namespace quillmere {

class ThemedLabel;

// A cooldown as it was reported: its name over the time left, orange while running and green
// once ready. Takes an equal share of its row.
class CooldownItem final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CooldownItem)
public:
    explicit CooldownItem(const QString &label, QWidget *parent = nullptr);

    void setSeconds(qint64 seconds);
    qint64 seconds() const { return m_seconds; }
    QString label() const { return m_label; }
    ThemedLabel *timeLabel() const { return m_time; }
    ThemedLabel *nameLabel() const { return m_name; }

    // "Ready" at 0 or below, "2:05" under an hour, "2:03:04" from an hour on.
    static QString formatTime(qint64 seconds);
    // What a screen reader calls the item: "Drug: Ready", "Drug: 2:05 left".
    static QString accessibleNameFor(const QString &label, qint64 seconds);

private:
    QString m_label;
    qint64 m_seconds = 0;
    bool m_styled = false;
    ThemedLabel *m_name = nullptr;
    ThemedLabel *m_time = nullptr;
};

} // namespace quillmere
