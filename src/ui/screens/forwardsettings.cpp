#include "ui/screens/forwardsettings.h"

#include "core/forward/alertforwarder.h"
#include "core/forward/forwardingsetup.h"
#include "core/settings/settingsstore.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quillmere {

namespace {

SymbolButton *smallButton(const QString &text, QWidget *parent) {
    auto *button = new SymbolButton(text, parent);
    button->setFontRole(FontRole::caption);
    button->setTextColor(NamedColor::primary);
    button->setPadding({10, 4, 10, 4});
    button->setCornerRadius(6);
    button->setFill(ThemeFill::tint(NamedColor::blue, TintRole::mediumFill));
    return button;
}

QLineEdit *secretField(const QString &placeholder, const QString &name, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

} // namespace

ForwardSettings::ForwardSettings(ForwardingSetup &setup, QWidget *parent)
    : QWidget(parent)
    , m_setup(setup) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *title = new ThemedLabel(QStringLiteral("Forward Alerts"), FontRole::body);
    title->setFontRole(FontRole::body, QFont::Bold);
    layout->addWidget(title);

    m_address = secretField(QStringLiteral("ntfy topic or Discord webhook address"),
                            QStringLiteral("forwardAddressLineEdit"), this);
    layout->addWidget(m_address);
    m_token = secretField(QStringLiteral("ntfy access token (optional)"),
                          QStringLiteral("forwardTokenLineEdit"), this);
    layout->addWidget(m_token);

    SettingsStore &settings = m_setup.settings();
    // A list rather than segments: "While the screen is locked" does not fit half a row.
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("forwardModeComboBox"));
    m_mode->setAccessibleName(QStringLiteral("When to forward"));
    m_mode->addItems({toString(ForwardMode::whileLocked), toString(ForwardMode::always)});
    m_mode->setCurrentIndex(settings.flag(keys::forwardAlways) ? 1 : 0);
    layout->addWidget(m_mode);
    connect(m_mode, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_setup.settings().setFlag(keys::forwardAlways, index == 1); });
    connect(&settings, &SettingsStore::valueChanged, m_mode, [this](const QString &key) {
        if (key != keys::forwardAlways)
            return;
        const QSignalBlocker blocker(m_mode);
        m_mode->setCurrentIndex(m_setup.settings().flag(keys::forwardAlways) ? 1 : 0);
    });

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    m_testButton = smallButton(QStringLiteral("Send Test"), this);
    m_testButton->setObjectName(QStringLiteral("sendTestAlertButton"));
    buttons->addWidget(m_testButton);
    m_saveButton = smallButton(QStringLiteral("Save"), this);
    m_saveButton->setObjectName(QStringLiteral("saveForwardingButton"));
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);
    connect(m_saveButton, &SymbolButton::clicked, this, &ForwardSettings::save);
    connect(m_address, &QLineEdit::returnPressed, this, &ForwardSettings::save);
    connect(m_testButton, &SymbolButton::clicked, this, [this] { m_setup.forwarder().sendTest(); });

    m_status = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, this);
    m_status->setObjectName(QStringLiteral("forwardStatusLabel"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_failure = new ThemedLabel(QString(), FontRole::caption2, NamedColor::red, this);
    m_failure->setObjectName(QStringLiteral("forwardFailureLabel"));
    m_failure->setWordWrap(true);
    layout->addWidget(m_failure);

    connect(&m_setup, &ForwardingSetup::statusChanged, this, &ForwardSettings::showStatus);
    connect(&m_setup, &ForwardingSetup::configuredChanged, this, &ForwardSettings::showStatus);
    connect(&m_setup.forwarder(), &AlertForwarder::failureTextChanged, this,
            &ForwardSettings::showStatus);
    showStatus();
}

void ForwardSettings::save() {
    m_setup.save(m_address->text(), m_token->text());
    // The secrets live in the keyring from here; the fields keep nothing.
    m_address->clear();
    m_token->clear();
}

void ForwardSettings::showStatus() {
    m_status->setText(m_setup.status());
    m_status->setVisible(!m_setup.status().isEmpty());
    m_testButton->setEnabled(m_setup.isConfigured());
    const QString failure = m_setup.forwarder().failureText();
    m_failure->setText(failure);
    m_failure->setVisible(!failure.isEmpty());
}

} // namespace quillmere
