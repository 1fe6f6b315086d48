#pragma once

#include "core/api/tornsite.h"

#include "core/model/appfeedbackstate.h"

#include <QObject>
#include <QUrl>

#include <optional>

namespace quillmere {

class Clock;
class SettingsStore;
class UrlOpener;

// Bookkeeping of the "Enjoying Quillmere?" question: when it is due and what each answer does.
class FeedbackPrompt final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeedbackPrompt)
public:
    FeedbackPrompt(const Clock &clock, SettingsStore &settings, UrlOpener &opener, TornSite site,
                   QObject *parent = nullptr);

    const std::optional<AppFeedbackState> &feedbackState() const { return m_state; }
    bool showFeedbackPrompt() const { return m_show; }

    void loadFeedbackState();
    void saveFeedbackState();
    // Raises the prompt when due; never lowers it and saves nothing.
    void checkFeedbackPrompt();
    void feedbackRespondedPositive();
    void feedbackRespondedNegative();
    void feedbackDismissed();

Q_SIGNALS:
    void feedbackStateChanged();
    void showFeedbackPromptChanged(bool shown);

private:
    void recordAnswer();
    void setShow(bool show);

    const Clock &m_clock;
    SettingsStore &m_settings;
    UrlOpener &m_opener;
    TornSite m_site;
    std::optional<AppFeedbackState> m_state;
    bool m_show = false;
};

} // namespace quillmere
