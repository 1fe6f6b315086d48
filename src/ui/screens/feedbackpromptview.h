#pragma once

#include "ui/widgets/paintedbackground.h"

#include <QWidget>

namespace quillmere {

class FeedbackPrompt;
class SettingsStore;
class SymbolButton;

// The "Enjoying Quillmere?" card. Each of its three buttons answers the feedback prompt, which
// lowers itself. Follows the reduce-transparency setting.
class FeedbackPromptView final : public QWidget, public PaintedBackground {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeedbackPromptView)
public:
    FeedbackPromptView(FeedbackPrompt &feedback, SettingsStore &settings,
                       QWidget *parent = nullptr);

    // The card's background as painted now.
    QColor cardColor() const;
    QColor paintedOver(const QColor &below) const override;
    static QColor shadowColor();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SymbolButton *m_positive = nullptr;
    SymbolButton *m_negative = nullptr;
};

} // namespace quillmere
