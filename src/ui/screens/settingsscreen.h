#pragma once

#include "ui/screens/screencontext.h"

#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLineEdit;

namespace quillmere {

struct AlertSwitch;
class ApiKeyStore;
class AppState;
class CreditsScreen;
class HistorySettings;
class PageStack;
class RoundedPanel;
class SegmentedControl;
class SettingsStore;
class SymbolButton;
class ThemedLabel;
class ToggleSwitch;
class UrlOpener;

// API key entry, refresh interval, launch at login, appearance, browser and transparency, with
// the data-usage disclosure, support, update and credits. Every control writes its setting at
// once; only the key waits for "Save & Connect".
class SettingsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)
public:
    // Without a version text the program's own version is shown; an empty one shows none.
    SettingsScreen(const ScreenContext &context, ApiKeyStore &apiKeys,
                   std::optional<QString> versionText = std::nullopt, QWidget *parent = nullptr);

    bool isShowingCredits() const;
    void setShowCredits(bool show);

    // The refresh choices in seconds, in picker order.
    static QList<int> refreshChoices();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildSettings();
    QWidget *buildKeyBlock();
    QWidget *buildDisclosure();
    QWidget *buildPreferences();
    QWidget *alertSwitchRow(const AlertSwitch &entry, QWidget *parent);
    QWidget *leadWarningRow(const QString &key, const QString &title, QWidget *parent);
    QWidget *quietHoursRows(QWidget *parent);
    QWidget *buildSupport();
    QWidget *buildUpdate();
    QWidget *buildFooter();

    void saveAndConnect();
    void openTornProfile();
    void downloadUpdate();
    void pickRefreshInterval(int index);
    void toggleLaunchAtLogin(bool on);
    void setDisclosureExpanded(bool expanded);

    void syncRefreshInterval();
    void syncLaunchAtLogin();
    void syncAppearance();
    void syncBrowser();
    void syncReduceTransparency();
    void syncKeyringNotice();
    void syncApiUse();
    void syncUpdate();

    ScreenContext m_context;
    AppState &m_state;
    SettingsStore &m_settings;
    ApiKeyStore &m_apiKeys;
    UrlOpener &m_opener;
    QString m_versionText;

    PageStack *m_pages = nullptr;
    QWidget *m_settingsPage = nullptr;
    CreditsScreen *m_credits = nullptr;
    QLineEdit *m_keyField = nullptr;
    SymbolButton *m_saveButton = nullptr;
    ThemedLabel *m_keyringNotice = nullptr;
    ThemedLabel *m_apiUse = nullptr;
    ThemedLabel *m_damageNotice = nullptr;
    SymbolButton *m_disclosureArrow = nullptr;
    QWidget *m_disclosureContent = nullptr;
    SegmentedControl *m_refreshPicker = nullptr;
    ToggleSwitch *m_launchSwitch = nullptr;
    SegmentedControl *m_appearancePicker = nullptr;
    QComboBox *m_browserPicker = nullptr;
    ToggleSwitch *m_transparencySwitch = nullptr;
    ToggleSwitch *m_priceAlertSwitch = nullptr;
    HistorySettings *m_historySettings = nullptr;
    RoundedPanel *m_supportBlock = nullptr;
    SymbolButton *m_sendButton = nullptr;
    RoundedPanel *m_updateBlock = nullptr;
    ThemedLabel *m_updateLabel = nullptr;
};

} // namespace quillmere
