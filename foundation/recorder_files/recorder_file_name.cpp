/*
 * Reads date, number and time out of a recording's name by moving one cursor from left to right.
 * ReadNumber and Expect advance the cursor only when their piece matches, and the first mismatch
 * ends the chain, so the order of the calls is the layout of the name. The fields gather in a
 * local value and reach the caller only when every piece matched.
 */
#include "foundation/recorder_files/recorder_file_name.h"

#include <charconv>

namespace {

constexpr size_t kShortestName = 24;
constexpr std::string_view kExtension = ".VDR";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly `width` digits at `at`, or when `width` is 0, every digit up to
// the first other character (at least one, fitting 32 bits).
bool ReadNumber(std::string_view text, size_t& at, size_t width, int32_t& out) {
    size_t end = at;
    while (end < text.size() && IsDigit(text[end]) && (width == 0 || end - at < width)) ++end;
    // A fixed width refuses a shorter run of digits, while a longer run is left for the next
    // field: "160305" read by twos gives 16, 3 and 5.
    if (end == at || (width != 0 && end - at != width)) return false;
    // The loop lets through any count of digits for width 0, so a number above 2147483647 is
    // caught here as out of range.
    const auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, out);
    if (error != std::errc() || stop != text.data() + end) return false;
    at = end;
    return true;
}

bool Expect(std::string_view text, size_t& at, char wanted) {
    if (at >= text.size() || text[at] != wanted) return false;
    ++at;
    return true;
}

bool EndsWithExtension(std::string_view name) {
    if (name.size() < kExtension.size()) return false;
    const std::string_view tail = name.substr(name.size() - kExtension.size());
    for (size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i];
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != kExtension[i]) return false;
    }
    return true;
}

}  // namespace

bool ParseRecorderFileName(std::string_view name, RecorderFileName& fields) {
    if (name.size() < kShortestName || !EndsWithExtension(name)) return false;
    RecorderFileName read;
    size_t at = 0;
    // "D1603051_1015_000001.VDR" gives year 16, month 3, day 5, number 1, hour 10 and minute 15.
    // The file number has no fixed width and so takes every digit up to the '_'.
    const bool whole = Expect(name, at, 'D') && ReadNumber(name, at, 2, read.year) &&
                       ReadNumber(name, at, 2, read.month) && ReadNumber(name, at, 2, read.day) &&
                       ReadNumber(name, at, 0, read.number) && Expect(name, at, '_') &&
                       ReadNumber(name, at, 2, read.hour) && ReadNumber(name, at, 2, read.minute) &&
                       Expect(name, at, '_') && at <= name.size() - kExtension.size();
    if (!whole) return false;
    read.year += 2000;
    fields = read;
    return true;
}
