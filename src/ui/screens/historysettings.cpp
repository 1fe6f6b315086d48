#include "ui/screens/historysettings.h"

#include "core/history/history.h"
#include "core/settings/settingsstore.h"
#include "ui/widgets/preferencerow.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/toggleswitch.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quillmere {

namespace {

SymbolButton *smallButton(const QString &text, NamedColor tint, QWidget *parent) {
    auto *button = new SymbolButton(text, parent);
    button->setFontRole(FontRole::caption);
    button->setTextColor(NamedColor::primary);
    button->setPadding({10, 4, 10, 4});
    button->setCornerRadius(6);
    button->setFill(ThemeFill::tint(tint, TintRole::mediumFill));
    return button;
}

} // namespace

HistorySettings::HistorySettings(History &history, SettingsStore &settings, QWidget *parent)
    : QWidget(parent)
    , m_history(history)
    , m_settings(settings) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto *keepRow = new PreferenceRow(QStringLiteral("chart.line.uptrend.xyaxis"), this);
    keepRow->addWidget(new ThemedLabel(QStringLiteral("Keep History"), FontRole::body));
    keepRow->addStretch(1);
    m_keepSwitch = new ToggleSwitch(this);
    m_keepSwitch->setObjectName(QStringLiteral("keepHistoryToggleSwitch"));
    m_keepSwitch->setText(QStringLiteral("Keep History"));
    m_keepSwitch->setChecked(m_settings.keepHistory());
    keepRow->addWidget(m_keepSwitch);
    layout->addWidget(keepRow);
    connect(m_keepSwitch, &ToggleSwitch::clicked, this,
            [this](bool on) { m_settings.setKeepHistory(on); });
    connect(&m_settings, &SettingsStore::keepHistoryChanged, m_keepSwitch, [this](bool on) {
        const QSignalBlocker blocker(m_keepSwitch);
        m_keepSwitch->setChecked(on);
    });

    auto *clearRow = new QHBoxLayout;
    clearRow->setContentsMargins(0, 0, 0, 0);
    clearRow->addStretch(1);
    m_clearButton = smallButton(QStringLiteral("Clear History…"), NamedColor::gray, this);
    m_clearButton->setObjectName(QStringLiteral("clearHistoryButton"));
    clearRow->addWidget(m_clearButton);
    layout->addLayout(clearRow);
    connect(m_clearButton, &SymbolButton::clicked, this, &HistorySettings::askToClear);

    m_confirmRow = new QWidget(this);
    m_confirmRow->setObjectName(QStringLiteral("clearHistoryConfirmWidget"));
    auto *confirm = new QHBoxLayout(m_confirmRow);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->setSpacing(6);
    auto *question = new ThemedLabel(QStringLiteral("Delete all recorded history?"),
                                     FontRole::caption, NamedColor::primary, m_confirmRow);
    question->setWordWrap(true);
    confirm->addWidget(question, 1);
    auto *cancel = smallButton(QStringLiteral("Cancel"), NamedColor::gray, m_confirmRow);
    cancel->setObjectName(QStringLiteral("cancelClearHistoryButton"));
    confirm->addWidget(cancel);
    auto *clear = smallButton(QStringLiteral("Clear"), NamedColor::red, m_confirmRow);
    clear->setObjectName(QStringLiteral("confirmClearHistoryButton"));
    confirm->addWidget(clear);
    m_confirmRow->hide();
    layout->addWidget(m_confirmRow);
    connect(cancel, &SymbolButton::clicked, this, [this] { answer(false); });
    connect(clear, &SymbolButton::clicked, this, [this] { answer(true); });

    m_status = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, this);
    m_status->setObjectName(QStringLiteral("historyStatusLabel"));
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignHCenter);
    m_status->hide();
    layout->addWidget(m_status);
}

void HistorySettings::showNotices() {
    const QString damage = m_history.damageNotice();
    m_status->setText(damage);
    m_status->setColorRole(NamedColor::orange);
    m_status->setVisible(!damage.isEmpty());
    m_history.clearDamageNotice();
}

void HistorySettings::askToClear() {
    m_clearButton->hide();
    m_status->hide();
    m_confirmRow->show();
}

void HistorySettings::answer(bool clear) {
    m_confirmRow->hide();
    m_clearButton->show();
    if (!clear)
        return;
    const bool cleared = m_history.clear();
    m_status->setText(cleared ? QStringLiteral("History cleared.")
                              : QStringLiteral("The history could not be cleared."));
    m_status->setColorRole(cleared ? NamedColor::secondary : NamedColor::red);
    m_status->show();
    m_clearButton->setFocus();
}

} // namespace quillmere
