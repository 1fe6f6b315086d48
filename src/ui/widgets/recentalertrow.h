#pragma once

#include "core/model/recentalert.h"
#include "ui/widgets/clickablerow.h"

#include <QDateTime>

namespace quillmere {

class ThemedLabel;

// One notification the app raised: its title, its text and how long ago. The whole row is one
// button, meant to open the page the notification opens.
class RecentAlertRow final : public ClickableRow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecentAlertRow)
public:
    explicit RecentAlertRow(QWidget *parent = nullptr);

    void setAlert(const RecentAlert &alert, const QDateTime &now);
    void showAge(const QDateTime &now);
    const RecentAlert &alert() const { return m_alert; }

    QSize sizeHint() const override;

private:
    RecentAlert m_alert;
    ThemedLabel *m_title = nullptr;
    ThemedLabel *m_body = nullptr;
    ThemedLabel *m_age = nullptr;
};

} // namespace quillmere
