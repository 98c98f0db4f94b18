// Recording names and parameter files of the ".VDR" recorder family, from
// tables of well-formed and broken inputs; parameter files are built here
// byte by byte and read back from real files.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/recorder_files/parameter_file.h"
#include "foundation/recorder_files/recorder_file_name.h"
#include "foundation/recorder_files/windows_version.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

TEST(WindowsVersion, NoTestHoldsOffWindows) {
    EXPECT_FALSE(IsWinNT5OrLater());
    EXPECT_FALSE(IsWindows2000());
    EXPECT_FALSE(IsWindowsXP());
    EXPECT_FALSE(IsWinVistaOrLater());
    EXPECT_FALSE(IsWindows7());
}

TEST(ParseRecorderFileName, ReadsEveryFieldOrLeavesTheOutputsAlone) {
    // A name is D, two digits each for year, month and day, a number of varying length, then
    // _hhmm_, free text and .VDR in either case. "D9912314567_2359_front-camera.Vdr" reads as
    // 2099, 12, 31, number 4567, 23:59. The shortest accepted rows have 24 characters.
    const struct {
        const char* name;
        bool parsed;
        RecorderFileName fields;
    } cases[] = {
        {"D1603051_1015_000001.VDR", true, {2016, 3, 5, 1, 10, 15}},
        {"D1603051_1015_000001.vdr", true, {2016, 3, 5, 1, 10, 15}},
        {"D9912314567_2359_front-camera.Vdr", true, {2099, 12, 31, 4567, 23, 59}},
        {"D160305123_1015_0001.VDR", true, {2016, 3, 5, 123, 10, 15}},
        {"D1603051_1015_00001.VDR", false, {}},     // 23 characters
        {"D1603051_1015_000001.AVI", false, {}},    // no ".VDR"
        {"D1603051_1015_000001VDR", false, {}},
        {"E1603051_1015_000001.VDR", false, {}},
        {"D16a3051_1015_000001.VDR", false, {}},    // a letter in the month
        {"D160305x_1015_000001.VDR", false, {}},    // a letter in the number
        {"D160305_1015_0000001.VDR", false, {}},    // no number
        {"D1603051_10a5_000001.VDR", false, {}},
        {"D1603051-1015_000001.VDR", false, {}},
        {"D1603051_1015-000001.VDR", false, {}},
        {"D1603051_1015.VDR____xx", false, {}},
        {"D160305199999999999_1015_1.VDR", false, {}},  // the number passes 32 bits
        {"D1603051_1015_.VDR", false, {}},
    };
    // -1 occurs in no parsed row, so a field written before the parser gives up would show.
    const RecorderFileName untouched{-1, -1, -1, -1, -1, -1};
    for (const auto& c : cases) {
        RecorderFileName fields = untouched;
        EXPECT_EQ(ParseRecorderFileName(c.name, fields), c.parsed) << c.name;
        // A rejected name must leave the outputs as they were, so the table's empty fields are not
        // used for those rows.
        const RecorderFileName expected = c.parsed ? c.fields : untouched;
        EXPECT_EQ(fields.year, expected.year) << c.name;
        EXPECT_EQ(fields.month, expected.month) << c.name;
        EXPECT_EQ(fields.day, expected.day) << c.name;
        EXPECT_EQ(fields.number, expected.number) << c.name;
        EXPECT_EQ(fields.hour, expected.hour) << c.name;
        EXPECT_EQ(fields.minute, expected.minute) << c.name;
    }
}

// A record as the recorder writes it: type, 18 name bytes, big-endian length.
std::vector<uint8_t> Record(uint8_t type, uint32_t length, uint8_t fill, size_t payloadBytes) {
    // The stated length and the payload size are separate arguments, so a record can promise more
    // bytes than it carries. The header takes 1 + 18 + 4 = 23 bytes.
    std::vector<uint8_t> bytes = {type};
    bytes.insert(bytes.end(), 18, 'n');
    // Highest byte first: a length of 666, 0x29A, is written as 00 00 02 9A.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<uint8_t>(length >> shift));
    }
    bytes.insert(bytes.end(), payloadBytes, fill);
    return bytes;
}
// Well-formed record: the payload is exactly as long as the header says.
std::vector<uint8_t> Record(uint8_t type, uint32_t length, uint8_t fill) {
    return Record(type, length, fill, length);
}

// The count is passed on its own, not taken from the records, so a file can announce more than it
// holds. It is stored high byte first: 3 becomes 00 03.
std::vector<uint8_t> File(uint16_t count, const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
    for (const auto& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

TEST(ParseParameterFile, FillsTheSlotsOfKnownPairsAndSkipsTheRest) {
    const uint8_t known[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 20, 21};
    std::vector<std::vector<uint8_t>> records;
    for (const uint8_t type : known) {
        // Filling with type + 1 gives each slot a different, nonzero byte, so swapped or merely
        // zeroed slots are noticed.
        records.push_back(Record(type, KnownParameterLength(type), static_cast<uint8_t>(type + 1)));
    }
    RecorderParameters all;
    ASSERT_TRUE(ParseParameterFile(File(static_cast<uint16_t>(records.size()), records), all));
    for (const uint8_t type : known) {
        // An assertion rather than an expectation, because front() on an empty slot would be
        // undefined.
        ASSERT_EQ(all.slots[type].size(), KnownParameterLength(type)) << int(type);
        EXPECT_EQ(all.slots[type].front(), type + 1);
    }
    EXPECT_EQ(KnownParameterLength(9), 666u);
    // Zero stands for a type that has no known length.
    EXPECT_EQ(KnownParameterLength(10), 0u);

    // The one slot a file fills, or none (type -1).
    struct Slot {
        int type;
        size_t size;
        uint8_t fill;
    };
    // Type and length must both fit: type 2 with 7 bytes is skipped, with 6 it fills its slot.
    // Skipped records still leave the file whole. A broken file gives false, but slots filled
    // before the break keep their data: in "length past the end" the second record states 18 bytes
    // and carries 10, and slot 0 stays filled.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        bool whole;
        Slot filled;
    } cases[] = {
        {"unknown pair, then a known one",
         File(3, {Record(10, 5, 0xEE), Record(2, 7, 0xEE), Record(2, 6, 0x22)}), true, {2, 6, 0x22}},
        {"count above the records present", File(3, {Record(4, 8, 0x44)}), false, {4, 8, 0x44}},
        {"length past the end", File(2, {Record(0, 2, 0x01), Record(1, 18, 0x11, 10)}), false,
         {0, 2, 0x01}},
        {"huge length", File(1, {Record(9, 0xFFFFFFFF, 0x99, 4)}), false, {-1, 0, 0}},
        {"cut inside a header", std::vector<uint8_t>{0, 1, 3, 'n', 'n'}, false, {-1, 0, 0}},
        {"no records", File(0, {}), true, {-1, 0, 0}},
        {"one byte", std::vector<uint8_t>{0}, false, {-1, 0, 0}},
        {"empty file", std::vector<uint8_t>{}, false, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        RecorderParameters parameters;
        EXPECT_EQ(ParseParameterFile(c.file, parameters), c.whole) << c.what;
        for (size_t type = 0; type < parameters.slots.size(); ++type) {
            const std::vector<uint8_t>& slot = parameters.slots[type];
            // Compared as int because -1 stands for no slot; for those rows each slot has to be
            // empty.
            if (static_cast<int>(type) != c.filled.type) {
                EXPECT_TRUE(slot.empty()) << c.what << ": slot " << type;
                continue;
            }
            EXPECT_EQ(slot, std::vector<uint8_t>(c.filled.size, c.filled.fill)) << c.what;
        }
    }
}

TEST(ReadParameterFile, ReadsRealFilesAndFailsOnlyWhenTheyCannotBeRead) {
    const std::string folder = testsupport::HomeRoot() + "/";
    const std::vector<uint8_t> bytes = File(1, {Record(3, 20, 0x33)});
    testsupport::WriteFile(folder + "param.bin", std::string(bytes.begin(), bytes.end()));
    // Nine bytes are the two count bytes and seven of the 23 header bytes, so parsing stops inside
    // the first header. The read still succeeds, since an incomplete file is not a failure to
    // read.
    testsupport::WriteFile(folder + "cut.bin", std::string(bytes.begin(), bytes.begin() + 9));
    EXPECT_TRUE(ReadParameterFile(folder + "param.bin"));
    EXPECT_TRUE(ReadParameterFile(folder + "cut.bin"));
    EXPECT_FALSE(ReadParameterFile(folder + "missing.bin"));
    // The path names a directory, which must fail just like a missing file.
    EXPECT_FALSE(ReadParameterFile(folder));
}

}  // namespace
