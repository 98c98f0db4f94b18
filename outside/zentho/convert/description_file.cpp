/*
 * Builds the plain text that accompanies a converted file, one labelled line for each fact, and
 * works out the clock times it shows. Text from the device is converted to UTF-8, while paths,
 * user name and comment go in as they are.
 */
#include "outside/zentho/convert/description_file.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/core/clock.h"
#include "platform/core/codec.h"

namespace zentho {

namespace {

std::string ClockText(const SYSTEMTIME& time) {
    // Room for the widest fields a 16-bit value can give, not only valid times.
    char text[sizeof "65535-65535-65535 65535:65535:65535.65535"];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", time.wYear, time.wMonth, time.wDay,
                  time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
    return text;
}

// A device text field as UTF-8; the field need not hold a terminator.
std::string DeviceText(const char* field, size_t size) {
    return core::EncodeText(CP_UTF8, core::DecodeDeviceText(std::string_view(field, strnlen(field, size))));
}

}  // namespace

SYSTEMTIME ClockTimeAfter(const SYSTEMTIME& start, int64_t ms) {
    FILETIME fileTime{};
    SYSTEMTIME result = start;
    // A start that is no valid date is returned unchanged.
    if (!SystemTimeToFileTime(&start, &fileTime)) return result;
    // FILETIME counts steps of 100 ns, so 1,500 ms adds 15,000,000. Adding there carries over
    // midnight and month ends.
    fileTime.ticks += static_cast<uint64_t>(ms) * 10000;
    FileTimeToSystemTime(&fileTime, &result);
    return result;
}

std::string DescriptionText(const Description& description) {
    std::string text;
    // Channels are stored from 0 and shown from 1, so channel 0 reads "channel 1".
    for (const DescriptionSource& source : description.sources)
        text += "Source: " + source.path + ", channel " + std::to_string(source.channel + 1) + "\n";
    text += "Range: " + ClockText(description.from) + " - " + ClockText(description.to) + "\n";
    text += "User: " + description.userName + "\n";
    text += "Comment: " + description.toolTip + "\n";
    if (description.hasTerminal) {
        const ZIDERO_TERMINAL_INFO& terminal = description.terminal;
        // Each field gets a line, even when it is empty.
        for (const auto& field : terminal.texts) text += "Device: " + DeviceText(field, sizeof field) + "\n";
        text += "Device: " + DeviceText(terminal.text5, sizeof terminal.text5) + "\n";
    }
    return text;
}

}  // namespace zentho
