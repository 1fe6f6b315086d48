#pragma once

class QWidget;

namespace quillmere {

class NotificationServiceStatus;
class ThemedLabel;

// The settings screen's line that alerts cannot be shown, visible while the desktop has no
// notification service and gone as soon as one comes.
ThemedLabel *makeNotificationServiceNotice(const NotificationServiceStatus &status,
                                           QWidget *parent);

} // namespace quillmere
