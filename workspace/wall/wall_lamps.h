// The control bar's five lamps as a status record lights them. Left turn and
// the second alarm read the same bit, as the recorders write it.
#pragma once

#include "media_source/zidero.h"

namespace wall {

struct LampStates {
    bool alarm1 = false;
    bool alarm2 = false;
    bool brake = false;
    bool leftTurn = false;
    bool rightTurn = false;
};

constexpr LampStates LampStatesOf(const ZIDERO_EXTRA_INFO& extra) {
    const int flags = extra.statusBytes[2];
    return LampStates{(extra.inputBits & 0x20) != 0, (flags & 0x02) != 0, extra.statusBytes[1] != 0,
                      (flags & 0x02) != 0, (flags & 0x04) != 0};
}

}  // namespace wall
