#include "ui/screens/settingsscreen.h"

#include "core/api/tornsite.h"
#include "core/model/appearancemode.h"
#include "core/model/preferredbrowser.h"
#include "core/services/loginitem.h"
#include "core/settings/alertswitch.h"
#include "core/settings/apikeystore.h"
#include "core/settings/appconfig.h"
#include "core/settings/refreshinterval.h"
#include "core/settings/settingsstore.h"
#include "core/state/appstate.h"
#include "core/state/leadwarnings.h"
#include "core/util/buildinfo.h"
#include "core/util/enumtext.h"
#include "ui/screens/creditsinfo.h"
#include "ui/screens/creditsscreen.h"
#include "ui/screens/forwardsettings.h"
#include "ui/screens/historysettings.h"
#include "ui/screens/notificationservicenotice.h"
#include "ui/screens/pagelinks.h"
#include "ui/screens/screencontext.h"
#include "ui/style/theme.h"
#include "ui/style/transparency.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/fitscrollarea.h"
#include "ui/widgets/linkbutton.h"
#include "ui/widgets/pagestack.h"
#include "ui/widgets/preferencerow.h"
#include "ui/widgets/prominentbutton.h"
#include "ui/widgets/roundedpanel.h"
#include "ui/widgets/segmentedcontrol.h"
#include "ui/widgets/symbolbutton.h"
#include "ui/widgets/symbollabel.h"
#include "ui/widgets/themedlabel.h"
#include "ui/widgets/timefield.h"
#include "ui/widgets/toggleswitch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quillmere {

namespace {

// The platform's customary padding around blocks.
constexpr int defaultPadding = 16;

// Which parts of the game API the program reads, and what for.
const QList<std::pair<QString, QString>> &apiSelections() {
    static const QList<std::pair<QString, QString>> selections{
        {QStringLiteral("basic"), QStringLiteral("Player name, ID, basic info")},
        {QStringLiteral("bars"), QStringLiteral("Energy, Nerve, Happy, Life bars")},
        {QStringLiteral("cooldowns"), QStringLiteral("Drug, Medical, Booster cooldowns")},
        {QStringLiteral("travel"), QStringLiteral("Travel status and destination")},
        {QStringLiteral("profile"), QStringLiteral("Battle stats, faction info")},
        {QStringLiteral("events"), QStringLiteral("Recent events feed")},
        {QStringLiteral("messages"), QStringLiteral("Unread message count")},
        {QStringLiteral("market"), QStringLiteral("Item watchlist prices")},
        {QStringLiteral("refills"), QStringLiteral("Energy and nerve refill reminders")},
        {QStringLiteral("items"), QStringLiteral("Item names for the watchlist search")},
    };
    return selections;
}

// The title beside a list picker. A picker is as wide as its longest choice and must show it
// whole, so where both do not fit the panel the title takes a second line.
ThemedLabel *pickerTitle(const QString &text) {
    auto *title = new ThemedLabel(text, FontRole::body);
    title->setWordWrap(true);
    return title;
}

// A list picker in a preference row, in the segmented pickers' type size.
QComboBox *rowPicker(QWidget *parent) {
    auto *picker = new QComboBox(parent);
    picker->setFont(font(FontRole::caption));
    return picker;
}

} // namespace

SettingsScreen::SettingsScreen(const ScreenContext &context, ApiKeyStore &apiKeys,
                               std::optional<QString> versionText, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(context.state)
    , m_settings(context.settings)
    , m_apiKeys(apiKeys)
    , m_opener(context.opener)
    , m_versionText(std::move(versionText).value_or(QStringLiteral(QUILLMERE_VERSION))) {
    setObjectName(QStringLiteral("settingsScreenWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new PageStack(this);
    layout->addWidget(m_pages);

    auto *scroll = new FitScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("settingsScrollArea"));
    scroll->setContent(buildSettings());
    m_settingsPage = scroll;
    m_pages->addWidget(scroll);

    m_credits = new CreditsScreen(m_context, CreditsInfo::builtIn(), m_pages);
    m_credits->setObjectName(QStringLiteral("creditsScreenWidget"));
    m_pages->addWidget(m_credits);
    connect(m_credits, &CreditsScreen::backRequested, this, [this] { setShowCredits(false); });

    SettingsStore &settings = m_settings;
    followReduceTransparency(*this, settings);
    connect(&settings, &SettingsStore::refreshIntervalChanged, this,
            &SettingsScreen::syncRefreshInterval);
    connect(&settings, &SettingsStore::appearanceModeChanged, this,
            &SettingsScreen::syncAppearance);
    connect(&settings, &SettingsStore::preferredBrowserChanged, this, &SettingsScreen::syncBrowser);
    connect(&settings, &SettingsStore::reduceTransparencyChanged, this,
            &SettingsScreen::syncReduceTransparency);
    connect(&m_context.loginItem, &LoginItem::isEnabledChanged, this,
            &SettingsScreen::syncLaunchAtLogin);
    connect(&m_apiKeys, &ApiKeyStore::keyringNoticeChanged, this,
            &SettingsScreen::syncKeyringNotice);
    connect(&m_state, &AppState::updateAvailableChanged, this, &SettingsScreen::syncUpdate);

    syncRefreshInterval();
    syncLaunchAtLogin();
    syncAppearance();
    syncBrowser();
    syncReduceTransparency();
    syncKeyringNotice();
    syncUpdate();
}

QList<int> SettingsScreen::refreshChoices() {
    return QList<int>(refreshIntervalChoices.begin(), refreshIntervalChoices.end());
}

bool SettingsScreen::isShowingCredits() const {
    return m_pages->currentWidget() == m_credits;
}

void SettingsScreen::setShowCredits(bool show) {
    m_pages->setCurrentWidget(show ? static_cast<QWidget *>(m_credits) : m_settingsPage);
}

void SettingsScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    syncApiUse();
    // Each time the settings appear: the stored key in the field, and the settings, not credits.
    m_keyField->setText(m_state.apiKey());
    setShowCredits(false);
    // A damaged settings file is mentioned the first time the settings appear, and then no more.
    const QString damage = m_settings.damageNotice();
    m_damageNotice->setText(damage);
    m_damageNotice->setVisible(!damage.isEmpty());
    m_settings.clearDamageNotice();
    if (m_historySettings)
        m_historySettings->showNotices();
}

QWidget *SettingsScreen::buildSettings() {
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
    layout->setSpacing(20);

    auto *icon = new SymbolLabel(QStringLiteral("bolt.circle.fill"), 48, NamedColor::orange);
    icon->setGradient(NamedColor::orange, NamedColor::yellow);
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    auto *title = new ThemedLabel(QStringLiteral("Quillmere"), FontRole::title2);
    title->setFontRole(FontRole::title2, QFont::Bold);
    layout->addWidget(title, 0, Qt::AlignHCenter);

    layout->addWidget(buildKeyBlock());
    layout->addWidget(buildDisclosure());
    layout->addWidget(new Divider);
    layout->addWidget(buildPreferences());
    layout->addWidget(new Divider);
    layout->addWidget(buildSupport(), 0, Qt::AlignHCenter);
    layout->addWidget(buildUpdate());
    layout->addWidget(buildFooter());
    return column;
}

QWidget *SettingsScreen::buildKeyBlock() {
    auto *block = new QWidget;
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(defaultPadding, 0, defaultPadding, 0);
    layout->setSpacing(8);

    m_keyField = new QLineEdit(block);
    m_keyField->setObjectName(QStringLiteral("apiKeyLineEdit"));
    m_keyField->setPlaceholderText(QStringLiteral("Torn API Key"));
    m_keyField->setAccessibleName(QStringLiteral("Torn API Key"));
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setClearButtonEnabled(false);
    layout->addWidget(m_keyField);

    m_saveButton = new ProminentButton(QStringLiteral("Save & Connect"), block);
    m_saveButton->setObjectName(QStringLiteral("saveKeyButton"));
    m_saveButton->setEnabled(false);
    layout->addWidget(m_saveButton, 0, Qt::AlignHCenter);
    connect(m_keyField, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_saveButton->setEnabled(!text.isEmpty()); });
    connect(m_keyField, &QLineEdit::returnPressed, this, [this] {
        if (!m_keyField->text().isEmpty())
            saveAndConnect();
    });
    connect(m_saveButton, &SymbolButton::clicked, this, &SettingsScreen::saveAndConnect);

    m_keyringNotice = new ThemedLabel(QString(), FontRole::caption2, NamedColor::orange, block);
    m_keyringNotice->setObjectName(QStringLiteral("keyringNoticeLabel"));
    m_keyringNotice->setWordWrap(true);
    m_keyringNotice->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_keyringNotice);
    if (m_context.notificationService)
        layout->addWidget(makeNotificationServiceNotice(*m_context.notificationService, block));

    // How much of the game's shared limit (100 a minute, across every tool) we are using.
    m_apiUse = new ThemedLabel(QString(), FontRole::caption2, NamedColor::secondary, block);
    m_apiUse->setObjectName(QStringLiteral("apiUseLabel"));
    m_apiUse->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_apiUse);
    connect(&m_state, &AppState::refreshFinished, this, &SettingsScreen::syncApiUse);

    m_damageNotice = new ThemedLabel(QString(), FontRole::caption2, NamedColor::orange, block);
    m_damageNotice->setObjectName(QStringLiteral("damageNoticeLabel"));
    m_damageNotice->setWordWrap(true);
    m_damageNotice->setAlignment(Qt::AlignHCenter);
    m_damageNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_damageNotice->hide();
    layout->addWidget(m_damageNotice);

    auto *getKey = new LinkButton(QStringLiteral("Get API Key from Torn"), block);
    getKey->setObjectName(QStringLiteral("getApiKeyLinkButton"));
    connect(getKey, &SymbolButton::clicked, this,
            [this] { openWithDefaultHandler(m_context.site.apiKeyPreferences()); });
    layout->addWidget(getKey, 0, Qt::AlignHCenter);
    return block;
}

QWidget *SettingsScreen::buildDisclosure() {
    auto *block = new QWidget;
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(defaultPadding, 0, defaultPadding, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(2);
    m_disclosureArrow = new SymbolButton(QString(), block);
    m_disclosureArrow->setObjectName(QStringLiteral("apiUsageArrowButton"));
    m_disclosureArrow->setFontRole(FontRole::caption);
    m_disclosureArrow->setTextColor(NamedColor::secondary);
    // The title beside it does the same, so the keyboard stops once; a click and a screen
    // reader's press still work on the arrow.
    m_disclosureArrow->setFocusPolicy(Qt::NoFocus);
    header->addWidget(m_disclosureArrow);
    auto *toggle = new SymbolButton(QStringLiteral("API Data Usage"), block);
    toggle->setObjectName(QStringLiteral("apiUsageDisclosureButton"));
    toggle->setSymbol(QStringLiteral("doc.text"), 12, NamedColor::secondary);
    toggle->setFontRole(FontRole::caption, QFont::Bold);
    toggle->setSpacing(4);
    toggle->setContentAlignment(Qt::AlignLeft);
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->addWidget(toggle, 1);
    layout->addLayout(header);

    m_disclosureContent = new QWidget(block);
    m_disclosureContent->setObjectName(QStringLiteral("apiUsageContentWidget"));
    auto *content = new QVBoxLayout(m_disclosureContent);
    content->setContentsMargins(0, 4 + 8, 0, 0);
    content->setSpacing(8);
    for (const auto &[selection, purpose] : apiSelections()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *name = new ThemedLabel(selection, FontRole::caption, NamedColor::accent);
        name->setMonospace(true);
        name->setFixedWidth(60);
        name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto *what = new ThemedLabel(purpose, FontRole::caption, NamedColor::secondary);
        what->setWordWrap(true);
        what->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->addWidget(name, 0, Qt::AlignTop);
        row->addWidget(what, 1, Qt::AlignTop);
        content->addLayout(row);
    }
    content->addWidget(new Divider);
    auto *terms =
        new LinkButton(QStringLiteral("View Torn API Terms of Service"), m_disclosureContent);
    terms->setObjectName(QStringLiteral("apiTermsLinkButton"));
    connect(terms, &SymbolButton::clicked, this,
            [this] { openWithDefaultHandler(m_context.site.apiDocumentation()); });
    content->addWidget(terms, 0, Qt::AlignLeft);
    layout->addWidget(m_disclosureContent);

    const auto flip = [this] { setDisclosureExpanded(m_disclosureContent->isHidden()); };
    connect(toggle, &SymbolButton::clicked, this, flip);
    connect(m_disclosureArrow, &SymbolButton::clicked, this, flip);
    setDisclosureExpanded(false);
    return block;
}

void SettingsScreen::setDisclosureExpanded(bool expanded) {
    m_disclosureContent->setVisible(expanded);
    // ▾ open, ▸ closed.
    m_disclosureArrow->setText(expanded ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8"));
    // Named for what it does; the arrow itself means nothing read aloud.
    m_disclosureArrow->setAccessibleName(expanded ? QStringLiteral("Hide API Data Usage")
                                                  : QStringLiteral("Show API Data Usage"));
}

QWidget *SettingsScreen::buildPreferences() {
    auto *block = new QWidget;
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(defaultPadding, 0, defaultPadding, 0);
    layout->setSpacing(12);

    QStringList intervalLabels;
    for (const int seconds : refreshIntervalChoices)
        intervalLabels.append(refreshIntervalLabel(seconds));
    auto *refreshRow = new PreferenceRow(QStringLiteral("clock"), block);
    refreshRow->addWidget(new ThemedLabel(QStringLiteral("Refresh"), FontRole::body));
    m_refreshPicker = new SegmentedControl(intervalLabels, block);
    m_refreshPicker->setObjectName(QStringLiteral("refreshIntervalSegmentedControl"));
    m_refreshPicker->setAccessibleName(QStringLiteral("Refresh Interval"));
    refreshRow->addWidget(m_refreshPicker, 1);
    layout->addWidget(refreshRow);
    connect(m_refreshPicker, &SegmentedControl::activated, this,
            &SettingsScreen::pickRefreshInterval);

    auto *launchRow = new PreferenceRow(QStringLiteral("power"), block);
    launchRow->addWidget(new ThemedLabel(QStringLiteral("Launch at Login"), FontRole::body));
    launchRow->addStretch(1);
    m_launchSwitch = new ToggleSwitch(block);
    m_launchSwitch->setObjectName(QStringLiteral("launchAtLoginToggleSwitch"));
    m_launchSwitch->setText(QStringLiteral("Launch at Login"));
    launchRow->addWidget(m_launchSwitch);
    layout->addWidget(launchRow);
    // toggled, not clicked: a screen reader's Toggle action flips the switch without a click.
    connect(m_launchSwitch, &ToggleSwitch::toggled, this, &SettingsScreen::toggleLaunchAtLogin);

    QStringList modes;
    for (auto mode : allAppearanceModes)
        modes.append(toString(mode));
    auto *appearanceRow = new PreferenceRow(QStringLiteral("moon.circle"), block);
    m_appearancePicker = new SegmentedControl(modes, block);
    m_appearancePicker->setObjectName(QStringLiteral("appearanceSegmentedControl"));
    m_appearancePicker->setAccessibleName(QStringLiteral("Appearance"));
    appearanceRow->addWidget(m_appearancePicker, 1);
    layout->addWidget(appearanceRow);
    connect(m_appearancePicker, &SegmentedControl::activated, this, [this](int index) {
        m_settings.setAppearanceMode(toString(allAppearanceModes.at(size_t(index))));
    });

    auto *browserRow = new PreferenceRow(QStringLiteral("globe"), block);
    browserRow->addWidget(pickerTitle(QStringLiteral("Preferred Browser")));
    installAccessibleInterfaces(); // before the box is first read, so it keeps its name
    m_browserPicker = rowPicker(block);
    m_browserPicker->setObjectName(QStringLiteral("preferredBrowserComboBox"));
    m_browserPicker->setAccessibleName(QStringLiteral("Preferred Browser"));
    for (auto browser : allPreferredBrowsers)
        m_browserPicker->addItem(toString(browser));
    browserRow->addWidget(m_browserPicker, 1);
    layout->addWidget(browserRow);
    connect(m_browserPicker, &QComboBox::activated, this, [this](int index) {
        m_settings.setPreferredBrowser(m_browserPicker->itemText(index));
    });

    auto *transparencyRow = new PreferenceRow(QStringLiteral("eye"), block);
    transparencyRow->addWidget(
        new ThemedLabel(QStringLiteral("Reduce Transparency"), FontRole::body));
    transparencyRow->addStretch(1);
    m_transparencySwitch = new ToggleSwitch(block);
    m_transparencySwitch->setObjectName(QStringLiteral("reduceTransparencyToggleSwitch"));
    m_transparencySwitch->setText(QStringLiteral("Reduce Transparency"));
    transparencyRow->addWidget(m_transparencySwitch);
    layout->addWidget(transparencyRow);
    connect(m_transparencySwitch, &ToggleSwitch::toggled, this,
            [this](bool on) { m_settings.setReduceTransparency(on); });

    auto *priceAlertRow = new PreferenceRow(QStringLiteral("bell.fill"), block);
    priceAlertRow->addWidget(new ThemedLabel(QStringLiteral("Price Alerts"), FontRole::body));
    priceAlertRow->addStretch(1);
    m_priceAlertSwitch = new ToggleSwitch(block);
    m_priceAlertSwitch->setObjectName(QStringLiteral("priceAlertsToggleSwitch"));
    m_priceAlertSwitch->setText(QStringLiteral("Price Alerts"));
    m_priceAlertSwitch->setChecked(m_settings.priceAlerts());
    priceAlertRow->addWidget(m_priceAlertSwitch);
    layout->addWidget(priceAlertRow);
    connect(m_priceAlertSwitch, &ToggleSwitch::toggled, this,
            [this](bool on) { m_settings.setPriceAlerts(on); });
    connect(&m_settings, &SettingsStore::priceAlertsChanged, m_priceAlertSwitch, [this](bool on) {
        const QSignalBlocker blocker(m_priceAlertSwitch);
        m_priceAlertSwitch->setChecked(on);
    });
    for (const AlertSwitch &entry : alertSwitches())
        layout->addWidget(alertSwitchRow(entry, block));
    const std::pair<QString, QString> warnings[] = {
        {keys::drugCooldownWarning, QStringLiteral("Drug Cooldown Warning")},
        {keys::medicalCooldownWarning, QStringLiteral("Medical Cooldown Warning")},
        {keys::boosterCooldownWarning, QStringLiteral("Booster Cooldown Warning")},
        {keys::releaseWarning, QStringLiteral("Hospital/Jail Release Warning")},
    };
    for (const auto &[key, title] : warnings)
        layout->addWidget(leadWarningRow(key, title, block));
    layout->addWidget(quietHoursRows(block));
    if (m_context.history) {
        m_historySettings = new HistorySettings(*m_context.history, m_settings, block);
        layout->addWidget(m_historySettings);
    }
    if (m_context.forwarding)
        layout->addWidget(new ForwardSettings(*m_context.forwarding, block));
    return block;
}

QWidget *SettingsScreen::alertSwitchRow(const AlertSwitch &entry, QWidget *parent) {
    auto *row = new PreferenceRow(QStringLiteral("bell.fill"), parent);
    row->addWidget(new ThemedLabel(entry.title, FontRole::body));
    row->addStretch(1);
    auto *toggle = new ToggleSwitch(parent);
    toggle->setObjectName(entry.key + QStringLiteral("ToggleSwitch"));
    toggle->setText(entry.title);
    toggle->setChecked(m_settings.flag(entry.key));
    row->addWidget(toggle);
    const QString key = entry.key;
    connect(toggle, &ToggleSwitch::clicked, this,
            [this, key](bool on) { m_settings.setFlag(key, on); });
    connect(&m_settings, &SettingsStore::valueChanged, toggle,
            [this, key, toggle](const QString &changed) {
                if (changed != key)
                    return;
                const QSignalBlocker blocker(toggle);
                toggle->setChecked(m_settings.flag(key));
            });
    return row;
}

QWidget *SettingsScreen::quietHoursRows(QWidget *parent) {
    auto *rows = new QWidget(parent);
    auto *layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(alertSwitchRow(
        {NotificationType::quietHoursSummary, keys::quietHours, QStringLiteral("Quiet Hours")},
        rows));

    // One row each, so the locale's longest time still fits the panel's column.
    const auto timeRow = [this, rows, layout](const QString &key, const QString &title,
                                              const QString &name) {
        auto *row = new PreferenceRow(QStringLiteral("moon.circle"), rows);
        row->addWidget(new ThemedLabel(title, FontRole::body));
        row->addStretch(1);
        auto *field = new TimeField(name, row);
        field->setObjectName(key + QStringLiteral("TimeEdit"));
        const auto show = [this, key, field] {
            const QSignalBlocker blocker(field);
            field->setTime(QTime(0, 0).addSecs(qint64(m_settings.number(key)) * 60));
        };
        show();
        connect(field, &QTimeEdit::timeChanged, this, [this, key](const QTime &time) {
            m_settings.setNumber(key, time.hour() * 60 + time.minute());
        });
        connect(&m_settings, &SettingsStore::valueChanged, field,
                [key, show](const QString &changed) {
                    if (changed == key)
                        show();
                });
        row->addWidget(field);
        layout->addWidget(row);
    };
    timeRow(keys::quietHoursStart, QStringLiteral("From"), QStringLiteral("Quiet hours start"));
    timeRow(keys::quietHoursEnd, QStringLiteral("Until"), QStringLiteral("Quiet hours end"));
    return rows;
}

QWidget *SettingsScreen::leadWarningRow(const QString &key, const QString &title, QWidget *parent) {
    // The title is too long to share the row with its picker, so the picker goes under it.
    auto *block = new QWidget(parent);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *row = new PreferenceRow(QStringLiteral("clock"), block);
    row->addWidget(pickerTitle(title), 1);
    layout->addWidget(row);
    auto *picker = rowPicker(block);
    picker->setObjectName(key + QStringLiteral("ComboBox"));
    // A combo box reads its choice as its name; what it sets is the description.
    picker->setAccessibleName(title);
    picker->setAccessibleDescription(title);
    for (const int minutes : leadWarningMinutes)
        picker->addItem(minutes == 0 ? QStringLiteral("Off")
                                     : QString::number(minutes) + QStringLiteral(" min before"),
                        minutes);
    const auto show = [this, key, picker] {
        const QSignalBlocker blocker(picker);
        picker->setCurrentIndex(picker->findData(m_settings.number(key)));
    };
    show();
    layout->addWidget(picker, 0, Qt::AlignRight);
    connect(picker, &QComboBox::activated, this, [this, key, picker](int index) {
        m_settings.setNumber(key, picker->itemData(index).toInt());
    });
    connect(&m_settings, &SettingsStore::valueChanged, picker, [key, show](const QString &changed) {
        if (changed == key)
            show();
    });
    return block;
}

QWidget *SettingsScreen::buildSupport() {
    m_supportBlock = new RoundedPanel;
    m_supportBlock->setObjectName(QStringLiteral("supportBlockWidget"));
    m_supportBlock->setCornerRadius(8);
    m_supportBlock->setFill(ThemeFill::tint(NamedColor::purple, TintRole::faintFill));
    auto *layout = new QVBoxLayout(m_supportBlock);
    layout->setContentsMargins(defaultPadding, 8, defaultPadding, 8);
    layout->setSpacing(8);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(4);
    heading->addStretch(1);
    heading->addWidget(new SymbolLabel(QStringLiteral("gift.fill"), 12, NamedColor::purple));
    auto *title = new ThemedLabel(QStringLiteral("Support the Developer"), FontRole::caption);
    title->setFontRole(FontRole::caption, QFont::Bold);
    heading->addWidget(title);
    heading->addStretch(1);
    layout->addLayout(heading);

    auto *note = new ThemedLabel(QStringLiteral("Send me some Xanax or cash :)"),
                                 FontRole::caption2, NamedColor::secondary);
    layout->addWidget(note, 0, Qt::AlignHCenter);

    m_sendButton = new SymbolButton(
        QStringLiteral("Send to ") + CreditsInfo::builtIn().developer.name, m_supportBlock);
    m_sendButton->setObjectName(QStringLiteral("sendToDeveloperButton"));
    m_sendButton->setSymbol(QStringLiteral("paperplane.fill"), 12);
    m_sendButton->setFontRole(FontRole::caption);
    m_sendButton->setTextColor(NamedColor::primary);
    m_sendButton->setSpacing(4);
    m_sendButton->setPadding({12, 6, 12, 6});
    m_sendButton->setCornerRadius(6);
    m_sendButton->setFill(ThemeFill::tint(NamedColor::purple, TintRole::mediumFill));
    connect(m_sendButton, &SymbolButton::clicked, this, &SettingsScreen::openTornProfile);
    layout->addWidget(m_sendButton, 0, Qt::AlignHCenter);
    return m_supportBlock;
}

QWidget *SettingsScreen::buildUpdate() {
    m_updateBlock = new RoundedPanel;
    m_updateBlock->setObjectName(QStringLiteral("updateBlockWidget"));
    m_updateBlock->setCornerRadius(8);
    m_updateBlock->setFill(ThemeFill::tint(NamedColor::green, TintRole::cardFill));
    auto *layout = new QVBoxLayout(m_updateBlock);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch(1);
    row->addWidget(
        new SymbolLabel(QStringLiteral("arrow.triangle.2.circlepath"), 12, NamedColor::green));
    m_updateLabel = new ThemedLabel(QString(), FontRole::caption);
    m_updateLabel->setObjectName(QStringLiteral("updateVersionLabel"));
    m_updateLabel->setFontRole(FontRole::caption, QFont::Bold);
    row->addWidget(m_updateLabel);
    row->addStretch(1);
    layout->addLayout(row);

    auto *download = new ProminentButton(QStringLiteral("Download Update"), m_updateBlock);
    download->setObjectName(QStringLiteral("downloadUpdateButton"));
    download->setFontRole(FontRole::caption, QFont::DemiBold);
    download->setPadding({10, 3, 10, 3});
    connect(download, &SymbolButton::clicked, this, &SettingsScreen::downloadUpdate);
    layout->addWidget(download, 0, Qt::AlignHCenter);
    return m_updateBlock;
}

QWidget *SettingsScreen::buildFooter() {
    auto *footer = new QWidget;
    auto *layout = new QVBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    auto *github = new QHBoxLayout;
    github->setSpacing(4);
    github->addWidget(new SymbolLabel(QStringLiteral("chevron.left.forwardslash.chevron.right"), 10,
                                      NamedColor::gray));
    auto *githubLink = new LinkButton(QStringLiteral("View on GitHub"), footer);
    githubLink->setObjectName(QStringLiteral("githubLinkButton"));
    connect(githubLink, &SymbolButton::clicked, this, [this] {
        openWithDefaultHandler(std::optional<QUrl>(m_context.config.repositoryPage()));
    });
    github->addWidget(githubLink);
    row->addLayout(github);

    auto *credits = new SymbolButton(QStringLiteral("Credits"), footer);
    credits->setObjectName(QStringLiteral("creditsButton"));
    credits->setSymbol(QStringLiteral("heart.fill"), 10, NamedColor::pink);
    credits->setFontRole(FontRole::caption);
    credits->setTextColor(NamedColor::accent);
    credits->setSpacing(4);
    credits->setPadding({2, 2, 2, 2});
    connect(credits, &SymbolButton::clicked, this, [this] { setShowCredits(true); });
    row->addWidget(credits);
    row->addStretch(1);
    layout->addLayout(row);

    if (!m_versionText.isEmpty()) {
        auto *version = new ThemedLabel(QStringLiteral("v") + m_versionText, FontRole::caption2,
                                        NamedColor::secondary, footer);
        version->setObjectName(QStringLiteral("versionLabel"));
        version->setOpacity(0.5);
        layout->addWidget(version, 0, Qt::AlignHCenter);
    }
    return footer;
}

void SettingsScreen::saveAndConnect() {
    // The field keeps what was typed; only the stored key loses surrounding whitespace.
    m_state.connectWithKey(m_keyField->text().trimmed());
}

void SettingsScreen::openTornProfile() {
    const auto developerID = CreditsInfo::builtIn().developer.tornID;
    if (!developerID)
        return;
    openIfValid(m_opener, m_context.site.profile(*developerID));
}

void SettingsScreen::downloadUpdate() {
    if (const auto &release = m_state.updateAvailable())
        openIfValid(m_opener, release->htmlUrl);
}

void SettingsScreen::pickRefreshInterval(int index) {
    const QList<int> choices = refreshChoices();
    if (index < 0 || index >= choices.size())
        return;
    const int seconds = choices.at(index);
    if (seconds == m_settings.refreshInterval())
        return;
    // The state object restarts polling at the new period.
    m_settings.setRefreshInterval(seconds);
}

void SettingsScreen::toggleLaunchAtLogin(bool on) {
    // The switch mirrors the registration, so a flip of the switch asks for the other state;
    // whether it took, the registration decides.
    if (m_context.loginItem.isEnabled() != on)
        m_context.loginItem.toggle();
    syncLaunchAtLogin();
}

void SettingsScreen::syncRefreshInterval() {
    m_refreshPicker->setCurrentIndex(int(refreshChoices().indexOf(m_settings.refreshInterval())));
}

void SettingsScreen::syncLaunchAtLogin() {
    const QSignalBlocker blocker(m_launchSwitch);
    m_launchSwitch->setChecked(m_context.loginItem.isEnabled());
}

void SettingsScreen::syncAppearance() {
    // A stored text that names no mode selects nothing.
    const auto mode = enumFromText(allAppearanceModes, m_settings.appearanceMode());
    const auto found = std::find(allAppearanceModes.begin(), allAppearanceModes.end(), mode);
    m_appearancePicker->setCurrentIndex(mode ? int(std::distance(allAppearanceModes.begin(), found))
                                             : -1);
}

void SettingsScreen::syncBrowser() {
    const QSignalBlocker blocker(m_browserPicker);
    m_browserPicker->setCurrentIndex(m_browserPicker->findText(m_settings.preferredBrowser()));
}

void SettingsScreen::syncReduceTransparency() {
    const bool on = m_settings.reduceTransparency();
    const QSignalBlocker blocker(m_transparencySwitch);
    m_transparencySwitch->setChecked(on);
}

void SettingsScreen::syncApiUse() {
    m_apiUse->setText(QStringLiteral("API use: %1 requests in the last minute")
                          .arg(m_state.apiRequestsLastMinute()));
}

void SettingsScreen::syncKeyringNotice() {
    const QString notice = m_apiKeys.keyringNotice();
    m_keyringNotice->setText(notice);
    m_keyringNotice->setVisible(!notice.isEmpty());
}

void SettingsScreen::syncUpdate() {
    const auto &release = m_state.updateAvailable();
    m_updateBlock->setVisible(release.has_value());
    if (release)
        m_updateLabel->setText(QStringLiteral("New version available: ") + release->tagName);
}

} // namespace quillmere
