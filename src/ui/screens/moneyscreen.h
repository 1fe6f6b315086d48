#pragma once

#include "core/model/accountdetails.h"
#include "ui/screens/screencontext.h"

#include <QWidget>

class QVBoxLayout;

namespace quillmere {

class ThemedLabel;

// The Money tab: cash, vault, points, tokens, the Cayman balance and the city bank investment of
// the last reply, and shortcuts to the money pages of the game.
class MoneyScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoneyScreen)
public:
    explicit MoneyScreen(const ScreenContext &context, QWidget *parent = nullptr);

private:
    void update();
    QWidget &bankRow();
    void updateBank(const std::optional<CityBankInvestment> &bank);

    ScreenContext m_context;
    ThemedLabel *m_loading = nullptr;
    QWidget *m_details = nullptr;
    ThemedLabel *m_cash = nullptr;
    ThemedLabel *m_vault = nullptr;
    ThemedLabel *m_points = nullptr;
    ThemedLabel *m_tokens = nullptr;
    ThemedLabel *m_cayman = nullptr;
    QVBoxLayout *m_detailsLayout = nullptr;
    QWidget *m_bankRow = nullptr;
    ThemedLabel *m_bankAmount = nullptr;
    ThemedLabel *m_bankMatures = nullptr;
    ThemedLabel *m_bankDate = nullptr;
};

} // namespace quillmere
