// The wall's texts on the picture besides the driver text: which engine text
// each one is, where the settings place it, in which colour, and what the
// position text says. The wall sends each to every channel of the open slot.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/win_types.h"

class CAVPlayer;
class CSetting;

namespace wall {

// The engine's text ids the wall uses.
inline constexpr int kInputOsdId = 0;
inline constexpr int kTerminalOsdId = 2;
inline constexpr int kGpsOsdId = 6;

// Where a text goes: left and top in picture pixels, the engine's anchor
// position, and its colour.
struct OsdPlace {
    int id = 0;
    int left = 0;
    int top = 0;
    int position = 0;
    COLORREF colour = 0;
};

// The inputs text, red, at OSDLEFT, OSDTOP and OSDPOS.
OsdPlace InputOsdPlace(const CSetting& setting);
// The driver text, white, at DRIVEROSDLEFT, DRIVEROSDTOP and DRIVEROSDPOS.
OsdPlace TerminalOsdPlace(const CSetting& setting);
// The position text, white, at GPSOSDLEFT, GPSOSDTOP and GPSOSDPOS.
OsdPlace GpsOsdPlace(const CSetting& setting);

// The inputs text goes out with every status record and says nothing, with
// the input alarm shown or not: nothing is defined to be shown there.
inline constexpr char kInputOsdText[] = "";

// "<longitude><E|W>,<latitude><N|S>" as UTF-8 from the main window's signed
// texts: the letters follow the signs ("E" only above 0, "N" only above 0, so
// 0 gives "W" and "S") and the numbers lose theirs. A text that is no number
// keeps its characters and counts as not above 0.
std::string GpsOsdText(std::wstring_view longitudeText, std::wstring_view latitudeText);

// Shows `text` (UTF-8) on every channel at `place`; what the engine answers.
BOOL ShowOnEveryChannel(CAVPlayer& player, const OsdPlace& place, const std::string& text);

}  // namespace wall
