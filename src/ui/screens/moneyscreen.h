#pragma once

#include "ui/screens/screencontext.h"

#include <QWidget>

namespace quillmere {

class ThemedLabel;

// The Money tab: cash, vault, points, tokens and the Cayman balance of the last reply, and
// shortcuts to the money pages of the game.
class MoneyScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoneyScreen)
public:
    explicit MoneyScreen(const ScreenContext &context, QWidget *parent = nullptr);

private:
    void update();

    ScreenContext m_context;
    ThemedLabel *m_loading = nullptr;
    QWidget *m_details = nullptr;
    ThemedLabel *m_cash = nullptr;
    ThemedLabel *m_vault = nullptr;
    ThemedLabel *m_points = nullptr;
    ThemedLabel *m_tokens = nullptr;
    ThemedLabel *m_cayman = nullptr;
};

} // namespace quillmere
