#pragma once

#include "ui/screens/screencontext.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quillmere {

class FitScrollArea;
class FlyingStatusView;
class RoundedPanel;
class ThemedLabel;
class TileButton;
class ToggleSwitch;

// The second tab: where the player is in the travel cycle, the destinations to fly to, the
// pre-arrival alert switches and two shortcuts. Built once and updated in place.
class TravelScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TravelScreen)
public:
    explicit TravelScreen(const ScreenContext &context, QWidget *parent = nullptr);

    FitScrollArea *scrollArea() const { return m_scroll; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHomeCard();
    QWidget *buildAbroadCard();
    QWidget *buildQuickTravel();
    QWidget *buildAlerts();
    QWidget *buildQuickActions();

    void sync();
    void syncCountdown();
    void syncAlerts();
    void openPage(const std::optional<QUrl> &url);

    ScreenContext m_context;
    FitScrollArea *m_scroll = nullptr;
    RoundedPanel *m_homeCard = nullptr;
    RoundedPanel *m_abroadCard = nullptr;
    ThemedLabel *m_abroadTitle = nullptr;
    FlyingStatusView *m_flyingCard = nullptr;
    QWidget *m_quickTravel = nullptr;
    TileButton *m_returnHome = nullptr;
    QWidget *m_destinationGrid = nullptr;
    QVBoxLayout *m_alertsLayout = nullptr;
    QList<ToggleSwitch *> m_alertSwitches;
    QStringList m_alertIds;
};

} // namespace quillmere
