/*
 * Turns a wide text into degrees with one parser for both axes, which differ only in their limit,
 * and writes the value only after every check has passed.
 */
#include "outside/marrowin/coordinate_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace marrowin {

namespace {

constexpr size_t kLongestText = 64;

bool ParseDegrees(const wchar_t* text, double limit, double& value) {
    if (text == nullptr) return false;
    std::string ascii;
    for (const wchar_t* c = text; *c != 0; ++c) {
        // Only ASCII gets through, so the narrowing cast below loses nothing.
        if (*c > 0x7f || ascii.size() >= kLongestText) return false;
        ascii.push_back(static_cast<char>(*c));
    }
    double parsed = 0;
    const char* end = ascii.data() + ascii.size();
    const auto result = std::from_chars(ascii.data(), end, parsed);
    if (ascii.empty() || result.ec != std::errc() || result.ptr != end) return false;
    // from_chars also accepts "inf" and "nan", and a NaN would slip past the limit comparison.
    if (!std::isfinite(parsed) || std::fabs(parsed) > limit) return false;
    value = parsed;
    return true;
}

}  // namespace

bool ParseLongitude(const wchar_t* text, double& value) { return ParseDegrees(text, 180, value); }
bool ParseLatitude(const wchar_t* text, double& value) { return ParseDegrees(text, 90, value); }

}  // namespace marrowin
