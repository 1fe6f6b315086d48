#include "ui/widgets/recentalertrow.h"

#include "ui/widgets/accessiblevalue.h"
#include "ui/widgets/themedlabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quillmere {

RecentAlertRow::RecentAlertRow(QWidget *parent)
    : ClickableRow(parent) {
    makeValueAccessible(*this, QAccessible::ListItem);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(1);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    m_title = new ThemedLabel(QString(), FontRole::caption, std::nullopt, this);
    m_title->setObjectName(QStringLiteral("alertTitleLabel"));
    m_title->setFontRole(FontRole::caption, QFont::DemiBold);
    m_title->setEmojiFont(true);
    top->addWidget(m_title, 1);
    m_age = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, this);
    m_age->setObjectName(QStringLiteral("alertAgeLabel"));
    top->addWidget(m_age);
    column->addLayout(top);
    m_body = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, this);
    m_body->setObjectName(QStringLiteral("alertBodyLabel"));
    m_body->setEmojiFont(true);
    column->addWidget(m_body);
}

void RecentAlertRow::setAlert(const RecentAlert &alert, const QDateTime &now) {
    m_alert = alert;
    m_title->setElidedText(alert.title);
    m_body->setElidedText(alert.body);
    m_body->setVisible(!alert.body.isEmpty());
    setText(alert.title);
    setAccessibleName(alert.title);
    setAccessibleDescription(alert.body);
    setToolTip(alert.page.isValid()
                   ? QStringLiteral("Open ") + alert.page.host() + alert.page.path()
                   : QString());
    showAge(now);
}

void RecentAlertRow::showAge(const QDateTime &now) {
    const QString age = timeAgoText(m_alert.at, now);
    if (m_age->text() != age)
        m_age->setText(age);
    setAccessibleValue(*this, age);
}

QSize RecentAlertRow::sizeHint() const {
    return layout()->sizeHint();
}

} // namespace quillmere
