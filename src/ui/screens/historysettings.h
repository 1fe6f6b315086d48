#pragma once

#include <QWidget>

namespace quillmere {

class History;
class SettingsStore;
class SymbolButton;
class ThemedLabel;
class ToggleSwitch;

// "Keep History" and "Clear History…" in the settings, with the confirmation inline (a popup
// panel loses focus to a dialog and closes) and the one-time word about a damaged database.
class HistorySettings final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistorySettings)
public:
    HistorySettings(History &history, SettingsStore &settings, QWidget *parent = nullptr);

    // Each time the settings appear: a damaged database is mentioned once, then no more.
    void showNotices();

private:
    void askToClear();
    void answer(bool clear);

    History &m_history;
    SettingsStore &m_settings;
    ToggleSwitch *m_keepSwitch = nullptr;
    SymbolButton *m_clearButton = nullptr;
    QWidget *m_confirmRow = nullptr;
    ThemedLabel *m_status = nullptr;
};

} // namespace quillmere
