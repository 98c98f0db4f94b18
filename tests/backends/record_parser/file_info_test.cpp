// The file information and terminal block the parser reports.
#include <climits>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include "backends/record_parser/include/recolt.h"
#include "tests/backends/record_parser/recolt_test_files.h"

namespace recolttest {
namespace {

// Each test gets a freshly started library, and InfoOf opens, queries and closes a file within one
// call, so no handle outlives it.
class FileInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        QAN_RP_End();
        ASSERT_EQ(QAN_RP_Init(), 0);
    }
    void TearDown() override { QAN_RP_End(); }

    // The information of the file, over a record whose start fields are
    // preset to INT_MIN.
    static QAN_RP_FILE_INFO InfoOf(const std::string& path, std::vector<uint8_t>* terminal = nullptr) {
        int handle = -1;
        // InfoOf returns a value, so the fatal ASSERT macros cannot be used here; after a failed
        // open the later calls run on handle -1.
        EXPECT_EQ(QAN_RP_OpenFile(&handle, path.c_str()), 0) << path;
        QAN_RP_FILE_INFO info;
        memset(&info, 0x55, sizeof info);
        info.second = info.minute = info.hour = info.day = info.month = info.year = INT_MIN;
        char block[QAN_RP_TERMINAL_SIZE];
        // The filler makes an untouched block visible: the tests expect either the file's bytes or
        // zeros, never 0x55.
        memset(block, 0x55, sizeof block);
        EXPECT_EQ(QAN_RP_ReadFileInfo(handle, &info, block), 0);
        if (terminal) terminal->assign(block, block + sizeof block);
        QAN_RP_CloseFile(handle);
        return info;
    }
};

// 300 pictures at 5 per second last 60 s, reported as 1 minute and 0 seconds. With a first frame
// at 10000 ms, as in the standard file, counting from zero would give 1 minute 10 seconds.
TEST_F(FileInfoTest, LengthCountsFromTheFirstFrameNotFromContainerTimeZero) {
    recfixture::RecordFileSpec spec;
    spec.pictures = 300;
    spec.framesPerSecond = 5;
    spec.width = 176;
    spec.height = 144;
    const std::string path = WriteRecordFile("sixty_seconds.264", spec);
    const QAN_RP_FILE_INFO info = InfoOf(path);
    EXPECT_EQ(info.durationHours, 0);
    EXPECT_EQ(info.durationMinutes, 1);
    EXPECT_EQ(info.durationSeconds, 0);
    // The reader's own file information agrees.
    QAN_RP_FILE_INFO byPath{};
    char terminal[QAN_RP_TERMINAL_SIZE];
    // This call takes a path and so needs no handle from the table.
    ASSERT_EQ(CH264Stream_Rder::ReadFileInfoOf(path.c_str(), &byPath, terminal), 0);
    EXPECT_EQ(byPath.durationMinutes, 1);
    EXPECT_EQ(byPath.durationSeconds, 0);
    // Years count from 1900, so 116 is 2016.
    EXPECT_EQ(byPath.year, 116);
}

TEST_F(FileInfoTest, StreamValuesComeFromTheContainerAsTheyAre) {
    recfixture::RecordFileSpec spec;
    spec.audioRate = 16000;
    const QAN_RP_FILE_INFO info = InfoOf(WriteRecordFile("values.264", spec));
    EXPECT_EQ(info.videoTag, 0);
    EXPECT_EQ(info.width, 352);
    EXPECT_EQ(info.height, 288);
    EXPECT_EQ(info.videoValue24, 0);
    EXPECT_EQ(info.audioTag, 1);
    EXPECT_EQ(info.sampleRate, 16000);
    EXPECT_EQ(info.bitsPerSample, 16);
    // 50 pictures of 40 ms each make 2000 ms.
    EXPECT_EQ(info.durationSeconds, 2);
}

// One start text and block length with the fields they must give. An empty optional means that the
// block carries no start text at all. Months count from 0 and years from 1900.
struct StartCase {
    const char* name;
    std::optional<std::string> text;
    size_t blockLength;
    // second, minute, hour, day, month, year; INT_MIN: the caller's value
    int fields[6];
};

// The text is taken whole or not at all: "2016-06-23" without a time leaves even the date fields
// at the caller's values. "2021-1-2 3:4:5" shows that leading zeros are not needed and gives month
// 0 and year 121. A good text in a block one byte too short or too long is ignored as well.
TEST_F(FileInfoTest, StartFieldsAreWrittenOnlyForAStartTextThatParses) {
    constexpr int kKept = INT_MIN;
    const StartCase cases[] = {
        {"full text", "2016-06-23 14:05:09", 100, {9, 5, 14, 23, 5, 116}},
        {"single digits", "2021-1-2 3:4:5", 100, {5, 4, 3, 2, 0, 121}},
        {"no text", std::nullopt, 100, {kKept, kKept, kKept, kKept, kKept, kKept}},
        {"no time", "2016-06-23", 100, {kKept, kKept, kKept, kKept, kKept, kKept}},
        {"no numbers", "yesterday noon", 100, {kKept, kKept, kKept, kKept, kKept, kKept}},
        {"block of 99 bytes", "2016-06-23 14:05:09", 99, {kKept, kKept, kKept, kKept, kKept, kKept}},
        {"block of 101 bytes", "2016-06-23 14:05:09", 101, {kKept, kKept, kKept, kKept, kKept, kKept}},
    };
    int index = 0;
    for (const StartCase& test : cases) {
        SCOPED_TRACE(test.name);
        recfixture::RecordFileSpec spec;
        spec.pictures = 10;
        spec.terminal.startText = test.text;
        spec.terminal.length = test.blockLength;
        std::vector<uint8_t> terminal;
        // The running number gives each case a file of its own, start0.264 to start6.264.
        const std::string path = WriteRecordFile("start" + std::to_string(index++) + ".264", spec);
        const QAN_RP_FILE_INFO info = InfoOf(path, &terminal);
        const int fields[6] = {info.second, info.minute, info.hour, info.day, info.month, info.year};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(fields[i], test.fields[i]) << i;
        // A block of the exact size comes back byte for byte. For any other length the caller's
        // block is cleared, which the 0x55 filler in InfoOf proves.
        if (test.blockLength == QAN_RP_TERMINAL_SIZE)
            EXPECT_EQ(terminal, recfixture::BuildTerminalBlock(spec.terminal));
        else
            EXPECT_EQ(terminal, std::vector<uint8_t>(QAN_RP_TERMINAL_SIZE, 0));
    }
}

}  // namespace
}  // namespace recolttest
