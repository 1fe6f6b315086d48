#pragma once

#include <QObject>

namespace quillmere {

// Start-at-login registration. isEnabled always mirrors what the system holds.
class LoginItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
public:
    using QObject::QObject;
    ~LoginItem() override = default;
    virtual bool isEnabled() const = 0;
    virtual void updateStatus() = 0;
    // Flips the registration; on failure the flag stays as it was.
    virtual void toggle() = 0;

Q_SIGNALS:
    void isEnabledChanged(bool enabled);
};

} // namespace quillmere
