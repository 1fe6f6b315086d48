#pragma once

#include <QObject>
#include <QString>

namespace quillmere {

// Whether the desktop's notification service is known to be missing, so alerts cannot be shown.
// Until a question to it has failed, it counts as there.
class NotificationServiceStatus final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationServiceStatus)
public:
    using QObject::QObject;

    bool isMissing() const { return m_missing; }
    // True when this changed it.
    bool setMissing(bool missing);

    // What the settings screen says while the service is missing.
    static QString missingNotice() {
        return QStringLiteral("No notification service is running, so alerts can't be shown");
    }

Q_SIGNALS:
    void missingChanged(bool missing);

private:
    bool m_missing = false;
};

} // namespace quillmere
