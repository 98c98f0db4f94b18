/*
 * Gives the place and colour of the texts on the picture, builds the position text and hands a
 * text to the player. The places are read from the settings at each call, so a changed setting
 * holds from the next call on. GpsOsdText puts both coordinates through SplitSign, which turns a
 * sign into the choice of a hemisphere letter.
 */
#include "workspace/wall/osd_texts.h"

#include <charconv>

#include "app/setting.h"
#include "platform/core/codec.h"
#include "workspace/engine/av_player.h"

namespace wall {
namespace {

constexpr COLORREF kOsdWhite = RGB(255, 255, 255);
constexpr COLORREF kOsdRed = RGB(255, 0, 0);

// A coordinate text without its sign, and whether its value lies above 0.
struct SignedCoordinate {
    std::wstring_view digits;
    bool positive = false;
};

// "-12.5" gives "12.5" and false. The value is parsed before the sign is cut off, and the text
// must be a number to its last character to count as positive. The digits point into the caller's
// text.
SignedCoordinate SplitSign(std::wstring_view text) {
    const std::string narrow = core::EncodeText(CP_UTF8, text);
    double value = 0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    const bool parsed = error == std::errc() && end == narrow.data() + narrow.size();
    if (!text.empty() && text.front() == L'-') text.remove_prefix(1);
    return SignedCoordinate{text, parsed && value > 0};
}

}  // namespace

OsdPlace InputOsdPlace(const CSetting& setting) {
    return OsdPlace{kInputOsdId, setting.GetIoOsdLeft(), setting.GetIoOsdTop(), setting.GetIoOsdPos(), kOsdRed};
}

OsdPlace TerminalOsdPlace(const CSetting& setting) {
    return OsdPlace{kTerminalOsdId, setting.GetDriverOsdLeft(), setting.GetDriverOsdTop(),
                    setting.GetDriverOsdPos(), kOsdWhite};
}

OsdPlace GpsOsdPlace(const CSetting& setting) {
    return OsdPlace{kGpsOsdId, setting.GetGpsOsdLeft(), setting.GetGpsOsdTop(), setting.GetGpsOsdPos(), kOsdWhite};
}

// "113.5" and "-22.25" give "113.5E,22.25S". A value of 0 gets W or S.
std::string GpsOsdText(std::wstring_view longitudeText, std::wstring_view latitudeText) {
    const SignedCoordinate longitude = SplitSign(longitudeText);
    const SignedCoordinate latitude = SplitSign(latitudeText);
    std::wstring text(longitude.digits);
    text += longitude.positive ? L"E," : L"W,";
    text += latitude.digits;
    text += latitude.positive ? L"N" : L"S";
    return core::EncodeText(CP_UTF8, text);
}

BOOL ShowOnEveryChannel(CAVPlayer& player, const OsdPlace& place, const std::string& text) {
    return player.ShowOSDTextA(-1, place.id, text.c_str(), place.left, place.top, place.position, place.colour);
}

}  // namespace wall
