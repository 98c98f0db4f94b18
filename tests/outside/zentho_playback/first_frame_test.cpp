// The first-frame picture of the thumbnail walk: channel 0's first picture as
// a 24-bit BMP at source size, from a reader of its own, drawing nothing.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_processes.h"

namespace playbacktest {
namespace {

namespace fs = std::filesystem;

// Checks the BMP the engine writes for a recording's first picture, on a thumbnail handle, on a
// playing handle and for targets that cannot be written. LittleEndian and ExpectBmp24 judge the
// raw header bytes without help from Qt; QImage then loads the same file and ReadFrameNumber tells
// which picture it holds. Folder empties its directory on each call, so a test calls it once and
// keeps the path.
int64_t LittleEndian(const std::string& bytes, size_t at, size_t size) {
    uint64_t value = 0;
    // The cast to uint8_t matters where char is signed: a byte of 0x80 or more would otherwise
    // fill the upper bits with ones. The bytes 60 01 give 0x60 + 0x100 = 352.
    for (size_t i = 0; i < size; ++i) value |= uint64_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
    return static_cast<int64_t>(value);
}

// The file and info headers of an uncompressed 24-bit BMP of that size.
void ExpectBmp24(const std::string& bytes, int width, int height) {
    // 54 is the 14-byte file header plus the 40-byte info header. A shorter file stops the helper
    // before it reads past the end, but the calling test goes on.
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(LittleEndian(bytes, 2, 4), static_cast<int64_t>(bytes.size())) << "file size";
    const int64_t pixelsAt = LittleEndian(bytes, 10, 4);
    EXPECT_GE(LittleEndian(bytes, 14, 4), 40) << "info header size";
    EXPECT_EQ(LittleEndian(bytes, 18, 4), width);
    // A BMP may store its rows top-down and marks that with a negative height. LittleEndian does
    // not extend the sign, so the cast to 32 bits brings it back: 0xFFFFFEE0 becomes -288.
    const auto rows = static_cast<int32_t>(LittleEndian(bytes, 22, 4));
    EXPECT_EQ(rows < 0 ? -rows : rows, height);
    EXPECT_EQ(LittleEndian(bytes, 26, 2), 1) << "planes";
    EXPECT_EQ(LittleEndian(bytes, 28, 2), 24) << "bits per pixel";
    EXPECT_EQ(LittleEndian(bytes, 30, 4), 0) << "compression";
    // BMP rows are padded to a multiple of four bytes. A width of 352 gives 1056, already a
    // multiple; a width of 3 would give 9, padded to 12.
    const int64_t rowBytes = (width * 3 + 3) / 4 * 4;
    EXPECT_EQ(pixelsAt + rowBytes * height, static_cast<int64_t>(bytes.size()));
}

int FileCount(const std::string& folder) {
    // Counts the direct entries, folders included, without going deeper.
    return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class FirstFrameTest : public PlaybackTest {
protected:
    std::string Folder() {
        const std::string folder = testsupport::HomeRoot() + "/first_frames/";
        fs::remove_all(folder);
        fs::create_directories(folder);
        return folder;
    }
};

TEST_F(FirstFrameTest, ThumbnailHandleWritesFrameZeroAsA24BitBmpAndNeverDraws) {
    PlaybackGroup firstChannel = Group();
    firstChannel.count = 1;
    const int threadsBefore = testsupport::ThreadCount();
    int handle = 0;
    ASSERT_EQ(OpenStatus(firstChannel, Views(1), 1, &handle), 0);
    // Idle pool threads of earlier tests may end meanwhile; none may start.
    EXPECT_LE(testsupport::ThreadCount(), threadsBefore) << "a thumbnail handle starts no thread";

    const std::string path = Folder() + "first.bmp";
    ASSERT_EQ(AVPLAY_GetFirstFrameBmp(handle, path.c_str()), 0);
    const std::string bytes = testsupport::ReadFile(path);
    ExpectBmp24(bytes, 352, 288);
    const QImage image(QString::fromStdString(path));
    EXPECT_EQ(image.size(), QSize(352, 288));
    EXPECT_EQ(ReadFrameNumber(image), 0);

    // The same picture handed back in memory beside its file.
    QImage picture;
    const std::string second = Folder() + "second.bmp";
    ASSERT_EQ(AVPLAY_GetFirstFrameBmpAndPicture(handle, second.c_str(), &picture), 0);
    EXPECT_EQ(testsupport::ReadFile(second), bytes);
    // Both sides go to one format first, since images of different formats do not compare equal.
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(AVPLAY_GetFirstFrameBmpAndPicture(handle, second.c_str(), nullptr), 1);

    EXPECT_EQ(AVPLAY_CloseFile(handle), 0);
    // Read after the close, so this covers closing as well: it may not clear the view either.
    EXPECT_EQ(Sink(0).PresentCount(), 0);
    EXPECT_EQ(Sink(0).ClearCount(), 0);
}

TEST_F(FirstFrameTest, PlayingHandleWritesFrameZeroWithoutDisturbingPlayback) {
    const int handle = Open();
    ASSERT_EQ(AVPLAY_Play(handle), 0);
    Settle();
    AdvanceInSteps(3000, 200);
    // The clock stands still between these readings and the checks below, so any change would come
    // from writing the BMP.
    const int presentedBefore = Sink(0).PresentCount();
    const int positionBefore = AVPLAY_GetPlayTime(handle);

    const std::string path = Folder() + "while_playing.bmp";
    ASSERT_EQ(AVPLAY_GetFirstFrameBmp(handle, path.c_str()), 0);
    EXPECT_EQ(ReadFrameNumber(QImage(QString::fromStdString(path))), 0);
    EXPECT_EQ(AVPLAY_GetPlayTime(handle), positionBefore);
    EXPECT_EQ(Sink(0).PresentCount(), presentedBefore);

    // Playback goes on from where it was.
    Advance(40);
    EXPECT_EQ(Sink(0).Numbers().back(), Group().FrameAt(0, AVPLAY_GetPlayTime(handle)));
}

TEST_F(FirstFrameTest, FailsIntoATargetThatCannotBeWritten) {
    PlaybackGroup firstChannel = Group();
    firstChannel.count = 1;
    int handle = 0;
    ASSERT_EQ(OpenStatus(firstChannel, Views(1), 1, &handle), 0);
    const std::string folder = Folder();
    testsupport::WriteFile(folder + "plain_file", "x");
    // A path beneath a plain file, a folder that does not exist, and an empty path.
    for (const std::string& path : {folder + "plain_file/first.bmp", folder + "missing/first.bmp", std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(AVPLAY_GetFirstFrameBmp(handle, path.c_str()), 1);
    }
    EXPECT_EQ(AVPLAY_GetFirstFrameBmp(handle, nullptr), 1);
    QImage untouched(2, 2, QImage::Format_RGB32);
    EXPECT_EQ(AVPLAY_GetFirstFrameBmpAndPicture(handle, (folder + "missing/first.bmp").c_str(), &untouched), 1);
    // A failed call leaves the caller's picture as it was, here still 2 by 2.
    EXPECT_EQ(untouched.size(), QSize(2, 2));
    EXPECT_EQ(AVPLAY_GetFirstFrameBmp(999999, (folder + "unknown.bmp").c_str()), 1);
    // Only plain_file is left: no failed call wrote a file or created the missing folder.
    EXPECT_EQ(FileCount(folder), 1);
}

}  // namespace
}  // namespace playbacktest
