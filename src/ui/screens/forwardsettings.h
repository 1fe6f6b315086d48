#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace quillmere {

class ForwardingSetup;
class SymbolButton;
class ThemedLabel;

// "Forward Alerts": the ntfy topic or Discord webhook address and an optional token (both kept
// in the keyring, so the fields show what is typed, never what is stored), when to forward,
// "Send Test", and the last failure.
class ForwardSettings final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForwardSettings)
public:
    explicit ForwardSettings(ForwardingSetup &setup, QWidget *parent = nullptr);

private:
    void save();
    void showStatus();

    ForwardingSetup &m_setup;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_token = nullptr;
    QComboBox *m_mode = nullptr;
    SymbolButton *m_saveButton = nullptr;
    SymbolButton *m_testButton = nullptr;
    ThemedLabel *m_status = nullptr;
    ThemedLabel *m_failure = nullptr;
};

} // namespace quillmere
