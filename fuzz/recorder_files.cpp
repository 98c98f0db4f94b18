// Runs the ".VDR" family's readers on arbitrary input, as a file name and as
// a parameter file, and aborts when a result breaks its contract.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "foundation/recorder_files/parameter_file.h"
#include "foundation/recorder_files/recorder_file_name.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void ReadName(std::string_view name) {
    // The -1 in each field is a marker: a refused name must leave all six as they were, so a
    // half-read name cannot show through.
    RecorderFileName fields{-1, -1, -1, -1, -1, -1};
    if (ParseRecorderFileName(name, fields)) {
        Require(name.size() >= 24 && name.front() == 'D');
        // Month and day are held to two digits, not to the calendar: 0 or 99 passes, so a parsed
        // name is not yet a valid date.
        Require(fields.year >= 2000 && fields.year <= 2099 && fields.month >= 0 &&
                fields.month <= 99 && fields.day >= 0 && fields.day <= 99 && fields.number >= 0 &&
                fields.hour >= 0 && fields.hour <= 99 && fields.minute >= 0 && fields.minute <= 99);
    } else {
        Require(fields.year == -1 && fields.month == -1 && fields.day == -1 && fields.number == -1 &&
                fields.hour == -1 && fields.minute == -1);
    }
}

void ReadParameters(std::span<const uint8_t> bytes) {
    RecorderParameters parameters;
    ParseParameterFile(bytes, parameters);
    for (size_t type = 0; type < parameters.slots.size(); ++type) {
        const size_t size = parameters.slots[type].size();
        // The slot's index is the parameter type. A slot is either empty or exactly as long as its
        // type demands, so a partly read value may not be kept.
        Require(size == 0 || size == KnownParameterLength(static_cast<uint8_t>(type)));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadName(std::string_view(reinterpret_cast<const char*>(data), size));
    ReadParameters(std::span<const uint8_t>(data, size));
    return 0;
}
