#pragma once

#include "core/model/notificationsound.h"

namespace quillmere {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts playing and returns at once. None plays nothing.
    virtual void play(NotificationSound sound) = 0;
};

} // namespace quillmere
