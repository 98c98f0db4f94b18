// The recorders' naming rules, through ZIDERO_CheckFileName and the rules
// themselves; the open factory and the writer choice by extension; where the
// crypto library is looked for; the watermark tag.
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/helpers/time_helpers.h"
#include "platform/core/folders.h"
#include "plugins/multi/crypto_library.h"
#include "plugins/multi/file_search_qel.h"
#include "plugins/multi/multi_writer.h"
#include "plugins/multi/recording_name.h"
#include "tests/fixtures/multi_recordings/wav_builder.h"
#include "tests/plugins/multi/multi_test_support.h"
#include "tests/support/test_time.h"

namespace multitest {
namespace {

using testsupport::MakeSystemTime;
using testsupport::SystemTimeText;

// Zero is a valid channel, so the absence of a value needs a number outside the range.
constexpr int kNone = -1;

// A path with what each rule must read from it. The channel counts from 0, one less than the
// number in the name.
struct NameCase {
    const char* path;
    const char* name;  // null: no recording name
    int channel;       // kNone: no channel
    bool alarm;
    int type;              // kNone: not read
    const char* time;      // null: not read
};

// 50 characters without a '-', so neither the fixed places of a short name nor the '-' pieces
// apply.
std::string LongName() { return "20160305_101500_" + std::string(30, 'x') + ".264"; }

TEST(NameRulesTest, NamesAndTheFieldsTheyCarry) {
    // These strings must outlive the table, which keeps only pointers into them.
    const std::string longName = LongName();
    const std::string longPath = "/rec/" + longName;
    // Its third '-' piece is c.264, which counts as a name although it is too short to hold
    // channel, flag, type or time.
    const std::string shortRule3 = "/rec/" + std::string(24, 'a') + "-b-c.264";
    // In P1N1210 the digits after the flag split into 12, 1 and 0: channel 11 counted from zero,
    // and type 1. In P1N3B0 the type character B reads as 11.
    const NameCase cases[] = {
        {"/rec/H20160305-101500P1N310.264", "H20160305-101500P1N310.264", 2, false, 1, "2016-03-05 10:15:00"},
        {"/rec/H20160305-101500P1A310.264", "H20160305-101500P1A310.264", 2, true, 1, "2016-03-05 10:15:00"},
        {"/rec/H20160305-101500P1N1210.264", "H20160305-101500P1N1210.264", 11, false, 1, "2016-03-05 10:15:00"},
        {"/rec/H20160305-101500P1N3B0.264", "H20160305-101500P1N3B0.264", 2, false, 11, "2016-03-05 10:15:00"},
        {longPath.c_str(), longName.c_str(), 0, false, kNone, "2016-03-05 10:15:00"},
        // A name found by its third '-' piece, with and without '-' in the folders.
        {"/rec/CAM-01-H20160305x101500P1N310.264", "H20160305x101500P1N310.264", 2, false, 1, "2016-03-05 10:15:00"},
        {"/rec/2016-03-05/CAM-01-H20160305x101500P1N310.264", "H20160305x101500P1N310.264", 2, false, 1,
         "2016-03-05 10:15:00"},
        {shortRule3.c_str(), "c.264", kNone, false, kNone, nullptr},
        // Too short for its record type; the alarm flag and channel read whatever stands there.
        {"/rec/aaaaaaaaaa-b-H2016030510152N7.264", "H2016030510152N7.264", 3, true, kNone, "2016-03-05 01:52:00"},
        // Either separator.
        {"C:\\rec\\H20160305-101500P1N310.264", "H20160305-101500P1N310.264", 2, false, 1, "2016-03-05 10:15:00"},
        {"/mnt/x\\H20160305-101500P1N310.264", "H20160305-101500P1N310.264", 2, false, 1, "2016-03-05 10:15:00"},
        // No name.
        {"H20160305-101500P1N310.264", nullptr, kNone, false, kNone, nullptr},
        {"/rec/H20160305_101500P1N310.264", nullptr, kNone, false, kNone, nullptr},
        {"/rec/H20160305-101500P1N31.264", nullptr, kNone, false, kNone, nullptr},
        {"/rec/ab-cdefghijklmnopqrstuvwxyz0.264", nullptr, kNone, false, kNone, nullptr},
        {"/rec/", nullptr, kNone, false, kNone, nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.path);
        // The export and the rule function must agree on what a recording name is.
        EXPECT_EQ(Module().ZIDERO_CheckFileName(c.path), c.name ? 0 : 1);
        const char* name = RecordingName(c.path);
        if (c.name) {
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, c.name);
        } else {
            EXPECT_EQ(name, nullptr);
        }
        std::vector<int> channels;
        EXPECT_EQ(RecordingChannels(c.path, channels), c.channel != kNone);
        EXPECT_EQ(channels, c.channel == kNone ? std::vector<int>{} : std::vector<int>{c.channel});
        EXPECT_EQ(IsAlarmRecording(c.path), c.alarm);
        // Starts at a value no case expects, so the check below shows that a failed read leaves it
        // untouched.
        int type = 25;
        EXPECT_EQ(RecordingType(c.path, &type), c.type != kNone);
        EXPECT_EQ(type, c.type == kNone ? 25 : c.type);
        SYSTEMTIME time{};
        // Preset so the checks below can show that only the date and time fields are written.
        time.wMilliseconds = 7;
        time.wDayOfWeek = 3;
        EXPECT_EQ(RecordingTime(c.path, &time), c.time != nullptr);
        if (c.time) {
            // For H2016030510152N7 the 1 after the date is passed over as the separator, so 01 is
            // the hour and 52 the minute; N7 gives no number and the seconds are 0.
            EXPECT_EQ(std::string(FormatDateTimeA(time).GetString()), c.time);
            EXPECT_EQ(time.wMilliseconds, 7);  // left alone
            EXPECT_EQ(time.wDayOfWeek, 3);
        }
    }
}

TEST(NameRulesTest, TimeFieldsReadAsFormattedInputDoes) {
    // Blanks before a field are skipped, a sign is taken, digits end at the width.
    SYSTEMTIME time{};
    // The fields after the H split into a blank and 201, a blank and 3, then -5; after the
    // separator come a blank and 1, then +1, then 7, which ends at the x.
    ASSERT_TRUE(RecordingTime("/r/H 201 3-5- 1+17xP1N310.264", &time));
    EXPECT_EQ(SystemTimeText(time), SystemTimeText(MakeSystemTime(201, 3, -5, 1, 1, 7)));
}

TEST(NameRulesTest, SlotPartnersAgreeInPrefixAndFlag) {
    const std::string path = "/rec/H20160305-101500P1N110.264";
    const size_t prefix = GroupPrefixLength(path);
    // The prefix runs through the time, 21 characters here, and includes the folder. The flag
    // stands two places behind it, after P1.
    ASSERT_EQ(prefix, std::string("/rec/H20160305-101500").size());
    // A view into path, which must therefore outlive it.
    const std::string_view head(path.data(), prefix);
    // The digit after P and the channel may differ between partners; only the prefix and the flag
    // count.
    EXPECT_TRUE(SameTimeSlot(head, 'N', "/rec/H20160305-101500P9N810.264"));
    EXPECT_FALSE(SameTimeSlot(head, 'N', "/rec/H20160305-101500P9A810.264"));
    EXPECT_FALSE(SameTimeSlot(head, 'N', "/rec/H20160305-101501P1N110.264"));
    // The path ends before the place of the flag, so it can be no partner.
    EXPECT_FALSE(SameTimeSlot(head, 'N', "/rec/H20160305-101500P"));
    EXPECT_EQ(GroupPrefixLength("/rec/none.264"), 0u);
    // Too short to hold the flag two places after the prefix.
    EXPECT_EQ(GroupPrefixLength("/rec/H2016-123456X"), 0u);
    // Two more characters put a Z where the flag is read, and that is enough for a prefix.
    EXPECT_NE(GroupPrefixLength("/rec/H2016-123456XYZ"), 0u);
}

// Lays down one real recording, a sound file with an upper case extension, and two files of filler
// bytes, all with the same stem, so the cases differ only in extension and content.
class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = FreshFolder("factory");
        std::string error;
        ASSERT_TRUE(Recording(2).Write(folder_ + "H20160305-101500P1N110.264", &error)) << error;
        WriteBytes(folder_ + "H20160305-101500P1N110.WAV", multifixture::WavBytes({}, std::vector<uint8_t>(500, 1)));
        WriteBytes(folder_ + "H20160305-101500P1N110.avi", std::vector<uint8_t>(1000, 1));
        WriteBytes(folder_ + "H20160305-101500P1N110.txt", std::vector<uint8_t>(1000, 1));
    }

    std::string folder_;
};

TEST_F(FactoryTest, ReadersByExtensionInEitherCase) {
    const struct {
        const char* extension;
        int result;
    } cases[] = {{".264", 0}, {".WAV", 0}, {".avi", 1}, {".txt", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string path = folder_ + "H20160305-101500P1N110" + c.extension;
        EXPECT_EQ(OpenedFile(path).Result(), c.result);
        // Opens the same path again through the class directly, which must give the same result
        // code as the export.
        CFileSearchQEL search;
        int result = -1;
        CRecFile* reader = nullptr;
        EXPECT_NO_THROW(reader = search.OpenRecFile(path.c_str(), 0, nullptr, 0, 0, &result));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(reader != nullptr, c.result == 0);
        // The caller owns the reader. After a failed open it is null, and deleting null does
        // nothing.
        delete reader;
    }
}

TEST_F(FactoryTest, WritersByTheExtensionsFirstFourCharacters) {
    // The dot counts among the four characters: OUT.2640 is judged by .264 and OUT.AVI0 by .AVI,
    // in either case.
    const struct {
        const char* name;
        bool writer;
    } cases[] = {{"out.264", true}, {"OUT.2640", true}, {"out.avi", true}, {"OUT.AVI0", true}, {"out.mp4", false}, {"out", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ + c.name;
        void* writer = Module().ZIDERO_InitWriteFile(path.c_str());
        EXPECT_EQ(writer != nullptr, c.writer);
        if (writer) {
            EXPECT_EQ(Module().ZIDERO_WriteFileCloseFile(writer), 0);
        }
    }
    // A writer that cannot create its file is none.
    EXPECT_EQ(Module().ZIDERO_InitWriteFile((folder_ + "missing/out.264").c_str()), nullptr);
}

// The AVI flavour follows the name the file will carry, also under the
// engine's temporary name.
TEST(MultiWriterTest, TheAviFlavourFollowsTheFinalName) {
    const struct {
        const char* path;
        int normal;
    } cases[] = {
        {"/out/I20160305-101500P1N110.avi", 1},      {"/out/I20160305-101500P1N110.part.avi", 1},
        {"/out/H20160305-101500P1N110.part.avi", 0}, {"/out/Iout.part.avi", 0},
        {"/out/out.part.avi", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<CFileWrite> writer(CreateMultiWriter(c.path));
        ASSERT_NE(writer, nullptr);
        EXPECT_EQ(writer->IsNormalAvi(), c.normal);
    }
}

TEST(CryptoLibraryTest, LookedForInTheProgramFolderByItsStem) {
    const std::string folder = FreshFolder("program");
    EXPECT_EQ(FindLibraryByStem(folder, "kro-crypto"), "");
    WriteBytes(folder + "kro-crypto.txt", {1});
    WriteBytes(folder + "libkro-crypto-2.so", {1});
    // Neither file qualifies: one has the right stem but is no library, the other has -2 after the
    // stem.
    EXPECT_EQ(FindLibraryByStem(folder, "kro-crypto"), "");
    WriteBytes(folder + "KRO-CRYPTO.DLL", {1});
    // The match ignores case, and the path comes back spelled as it is on disk.
    EXPECT_EQ(FindLibraryByStem(folder, "kro-crypto"), folder + "KRO-CRYPTO.DLL");

    // Restores the program folder when it goes out of scope, so an assertion that leaves the test
    // early does not carry the setting into later tests.
    struct ProgramFolderAt {
        explicit ProgramFolderAt(const std::string& folder) { core::SetProgramFolderForTesting(folder); }
        ~ProgramFolderAt() { core::SetProgramFolderForTesting(""); }
    };
    // Built in place, because a temporary would reset the folder in its destructor. The optional
    // allows the reset to be made before the test ends.
    std::optional<ProgramFolderAt> programFolder(std::in_place, folder);
    EXPECT_FALSE(LoadCryptoLibrary().IsOpen());  // not a library
    // Takes away the file that cannot be loaded, so the link made next is the only match for the
    // stem.
    unlink((folder + "KRO-CRYPTO.DLL").c_str());
    // Any real library under the name loads: here the ASF library.
    ASSERT_EQ(symlink((std::string(CORVANE_BIN_DIR) + "/libAsfex.so").c_str(), (folder + "libkro-crypto.so").c_str()),
              0);
    EXPECT_TRUE(LoadCryptoLibrary().IsOpen());
    EXPECT_TRUE(CFileSearchQEL().CryptoLibrary().IsOpen());
    programFolder.reset();
    EXPECT_FALSE(CFileSearchQEL().CryptoLibrary().IsOpen());
}

TEST(WaterMarkTest, TheModulesTagMarksAFrame) {
    std::vector<uint8_t> frame(40, 0x11);
    // The tag is the three letters as a little-endian number plus the length of the frame without
    // the tag: 0x4C4551 + 36 = 0x4C4575. It fills the last four bytes, from offset 36.
    const uint32_t value = ('Q' | ('E' << 8) | ('L' << 16)) + (40 - 4);
    memcpy(frame.data() + 36, &value, 4);
    EXPECT_EQ(Module().ZIDERO_CheckWaterMark(frame.data(), 40), 0);
    // A single changed bit in the tag, 0x75 to 0x74, must be enough to lose the mark.
    frame[36] ^= 1;
    EXPECT_EQ(Module().ZIDERO_CheckWaterMark(frame.data(), 40), 1);
}

}  // namespace
}  // namespace multitest
