#pragma once

#include <QWidget>

namespace quillmere {

class AppState;
class SymbolButton;

// The "Enjoying Quillmere?" card. Each of its three buttons answers through the state object,
// which lowers the prompt. Follows the reduce-transparency setting.
class FeedbackPromptView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeedbackPromptView)
public:
    explicit FeedbackPromptView(AppState &state, QWidget *parent = nullptr);

    // The card's background as painted now.
    QColor cardColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppState &m_state;
    SymbolButton *m_positive = nullptr;
    SymbolButton *m_negative = nullptr;
};

} // namespace quillmere
