// Runs the media-source readers of names and records on arbitrary input: day
// folder names, the test format's names, event lines and header, and the
// information-frame finder. Aborts when a result breaks its contract.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media_source/ext_info.h"
#include "media_source/rec_search.h"
#include "tests/plugins/avsrc_test/tst_format.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void ReadDayName(const std::string& text) {
    ZIDERO_DAY_INFO day{};
    if (!CRecSearch::ParseDayFolderName(text.c_str(), &day)) return;
    Require(day.year >= 1970 && day.year <= 2050 && day.month >= 1 && day.month <= 12 && day.day >= 1 &&
            day.day <= 31);
}

void ReadTstName(const std::string& text) {
    TstName name;
    if (!ParseTstName(text, name)) return;
    Require(name.channel >= 0 && name.channel <= 15);
    Require(MakeTstName(name.time, name.channel, name.alarm) == text);
}

void ReadEventLine(const std::string& text) {
    ZIDERO_EVENT_INFO event{};
    if (!ParseTstEventLine(text, event)) return;
    Require(event.time.wMonth >= 1 && event.time.wMonth <= 12 && event.time.wHour <= 23);
}

// Exactly sized copies, so that the sanitizer sees any read past them.
void ReadRecords(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    ExtInfoBlocks blocks;
    if (FindExtInfoBlocks(bytes.data(), bytes.size(), blocks)) {
        Require(blocks.used <= size && blocks.used >= 4);
        Require(blocks.used == ExtInfoLayoutOf(blocks.flags).used);
    }
    TstHeader header;
    size_t framesAt = 0;
    if (ParseTstHeader(bytes.data(), bytes.size(), header, framesAt)) {
        Require(framesAt <= size);
        for (const TstFrameEntry& frame : IndexTstFrames(bytes.data(), bytes.size(), framesAt))
            Require(frame.offset <= size && frame.size <= size - frame.offset);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadDayName(text);
    ReadTstName(text);
    ReadEventLine(text);
    ReadRecords(data, size);
    return 0;
}
