// The record files' outside texts and bytes on arbitrary input: information
// frames in both formats and the position section, the naming rules on the
// input as a file name, and the terminal block's start-time text. Every
// record must hold exactly the blocks its flags announce.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/record_parser/start_text.h"
#include "media_source/ext_info.h"
#include "media_source/position_section.h"
#include "plugins/rec/rec_info_frame.h"
#include "plugins/rec/record_name.h"
#include "plugins/rec/record_start_time.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckRecord(uint32_t (*convert)(const uint8_t*, size_t, ZIDERO_EXT_INFO&), const std::vector<uint8_t>& bytes) {
    ZIDERO_EXT_INFO info;
    const uint32_t used = convert(bytes.data(), bytes.size(), info);
    Require(used >= 4 && used <= sizeof info);
    ExtInfoBlocks blocks;
    Require(FindExtInfoBlocks(reinterpret_cast<const uint8_t*>(&info), used, blocks));
    Require(blocks.used == used);
}

void CheckName(const std::string& path) {
    const char* name = RecordBaseName(path.c_str());
    if (name == nullptr) return;
    Require(name >= path.c_str() && name < path.c_str() + path.size());
    SYSTEMTIME time{};
    int channel = 0, alarm = 0, type = 0;
    Require(RecordNameTime(path.c_str(), &time) && RecordNameChannel(path.c_str(), &channel) &&
            RecordNameAlarm(path.c_str(), &alarm) && RecordNameType(path.c_str(), &type));
    Require(time.wHour <= 99 && time.wMinute <= 99 && time.wSecond <= 99);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past the input is seen.
    const std::vector<uint8_t> bytes(data, data + size);
    CheckRecord(ConvertRecInfoFrame, bytes);
    CheckRecord(ConvertFlaggedRecInfo, bytes);
    CheckRecord(ConvertFixedRecInfo, bytes);
    ZIDERO_GPS_INFO gps{};
    Require(DecodePositionSection(bytes.data(), bytes.size(), gps) == (size >= kPositionSectionSize));

    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string name = text.substr(0, text.find('\0'));
    for (const std::string& path : {name, "/r/" + name, "C:\\r\\" + name}) CheckName(path);

    char startText[32];
    CopyStartText(bytes.data(), bytes.size(), startText);
    for (const char* candidate : {static_cast<const char*>(startText), name.c_str()}) {
        QAN_RP_FILE_INFO info{};
        if (!ParseStartText(candidate, info)) continue;
        SYSTEMTIME start{};
        if (RecordStartTime(info, start)) Require(start.wMonth >= 1 && start.wMonth <= 12 && start.wHour < 24);
    }
    return 0;
}
