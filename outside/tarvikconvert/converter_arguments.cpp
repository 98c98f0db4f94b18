/*
 * Carries a converter's place in the shared segment through its command line: program name,
 * segment name and four decimal numbers. Parsing checks only the form; whether the numbers fit
 * together is for LocateConverterPlace.
 */
#include "outside/tarvikconvert/include/converter_arguments.h"

#include <charconv>
#include <limits>

#include "outside/tarvikconvert/include/convert_protocol.h"

// For place 2 of 4 the numbers are 10056, 19064, 40 and 80.
std::vector<std::string> FormatConverterArguments(const std::string& segmentName, int places, int place) {
    return {kConverterProgramName,
            segmentName,
            std::to_string(ConvertTaskOffset(place)),
            std::to_string(ConvertStatusAreaOffset(places)),
            std::to_string(ConvertStatusOffset(place)),
            std::to_string(ConvertStatusAreaSize(places))};
}

namespace {

std::optional<int64_t> WholeNumber(const std::string& text) {
    // Ten digits are enough for 2147483647 and cannot overflow int64_t; 4294967296 gets past here
    // and is refused by the limit below.
    if (text.empty() || text.size() > 10) return std::nullopt;
    // from_chars alone would accept a minus sign.
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<ConverterArguments> ParseConverterArguments(const std::vector<std::string>& argv) {
    if (argv.size() != 6 || argv[1].empty()) return std::nullopt;
    const auto task = WholeNumber(argv[2]);
    const auto area = WholeNumber(argv[3]);
    const auto status = WholeNumber(argv[4]);
    const auto areaSize = WholeNumber(argv[5]);
    if (!task || !area || !status || !areaSize) return std::nullopt;
    return ConverterArguments{argv[1], *task, *area, *status, *areaSize};
}
