#pragma once

#include "core/model/watchlistitem.h"
#include "ui/widgets/roundedpanel.h"

#include <optional>

class QLineEdit;
class QStackedWidget;

namespace quillmere {

class BusyIndicator;
class SymbolButton;
class SymbolLabel;
class ThemedLabel;

// One watched item: the button that opens its market page, its price status (the error, a
// spinner while no price has come, or the lowest price with its quantity and the step to the
// next listing), the price-alert control and the remove button.
class WatchlistPriceRow final : public RoundedPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchlistPriceRow)
public:
    enum class Status { error, loading, price };

    explicit WatchlistPriceRow(const WatchlistItem &item, QWidget *parent = nullptr);

    void setItem(const WatchlistItem &item);
    const WatchlistItem &item() const { return m_item; }
    Status status() const;
    bool isEditingAlert() const;
    void setEditingAlert(bool editing);

Q_SIGNALS:
    void openRequested();
    void removeRequested();
    // Absent clears the alert.
    void targetPriceRequested(std::optional<qint64> targetPrice);

private:
    void buildAlertLine(QLayout *layout);
    void applyAlertText();
    void submitTarget();
    void showTargetProblem(const QString &problem);

    WatchlistItem m_item;
    SymbolButton *m_open = nullptr;
    QStackedWidget *m_status = nullptr;
    ThemedLabel *m_error = nullptr;
    BusyIndicator *m_spinner = nullptr;
    ThemedLabel *m_price = nullptr;
    ThemedLabel *m_quantity = nullptr;
    QWidget *m_differenceRow = nullptr;
    ThemedLabel *m_difference = nullptr;
    SymbolButton *m_alertButton = nullptr;
    SymbolButton *m_remove = nullptr;
    QWidget *m_alertSummary = nullptr;
    ThemedLabel *m_alertSummaryLabel = nullptr;
    QWidget *m_alertEditor = nullptr;
    QLineEdit *m_targetField = nullptr;
    SymbolButton *m_clearTarget = nullptr;
    ThemedLabel *m_targetProblem = nullptr;
};

} // namespace quillmere
