// The colour dialog's answer: the ticked channels (1 each, channels 1 to 8)
// and the colour values by name. Owned by the message that carries it.
#pragma once

#include <array>

#include "app/colour_adjust.h"

struct VideoParamRecord {
    std::array<int, 8> channels{};
    ColourAdjust colour;
};
