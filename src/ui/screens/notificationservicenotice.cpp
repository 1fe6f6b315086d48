#include "ui/screens/notificationservicenotice.h"

#include "core/services/notificationservicestatus.h"
#include "ui/widgets/themedlabel.h"

namespace quillmere {

ThemedLabel *makeNotificationServiceNotice(const NotificationServiceStatus &status,
                                           QWidget *parent) {
    auto *notice = new ThemedLabel(NotificationServiceStatus::missingNotice(), FontRole::caption2,
                                   NamedColor::orange, parent);
    notice->setObjectName(QStringLiteral("notificationServiceNoticeLabel"));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignHCenter);
    notice->setVisible(status.isMissing());
    QObject::connect(&status, &NotificationServiceStatus::missingChanged, notice,
                     &QWidget::setVisible);
    return notice;
}

} // namespace quillmere
