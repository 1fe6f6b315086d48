#pragma once

#include <QWidget>

class QHBoxLayout;

namespace quillmere {

// One preference: its symbol in a fixed box, so the rows line up, then the controls.
class PreferenceRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferenceRow)
public:
    explicit PreferenceRow(const QString &symbol, QWidget *parent = nullptr);

    void addWidget(QWidget *widget, int stretch = 0);
    void addStretch(int stretch = 1);

private:
    QHBoxLayout *m_layout = nullptr;
};

} // namespace quillmere
