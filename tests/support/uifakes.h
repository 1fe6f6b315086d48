#pragma once

#include "core/services/loginitem.h"

namespace quillmere {

// A login item whose registration always fails: toggling leaves it as it was.
class RefusingLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    void updateStatus() override {}
    void toggle() override { ++toggles; }

    bool enabled = false;
    int toggles = 0;
};

} // namespace quillmere
