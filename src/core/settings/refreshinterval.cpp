#include "core/settings/refreshinterval.h"

namespace quillmere {

QString refreshIntervalLabel(int seconds) {
    if (seconds > 60 && seconds % 60 == 0)
        return QString::number(seconds / 60) + QLatin1Char('m');
    return QString::number(seconds) + QLatin1Char('s');
}

} // namespace quillmere
