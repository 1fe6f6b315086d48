#pragma once

#include <QTimeEdit>

namespace quillmere {

// A time of day in the locale's short format. Tab leaves the field rather than stepping
// through its hour and minute, which the arrow keys do, so the settings' tab order stays one
// stop per control; its text field carries the same name for screen readers.
class TimeField final : public QTimeEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimeField)
public:
    explicit TimeField(const QString &accessibleName, QWidget *parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace quillmere
