// Snapshots of a playing channel: the picture last presented, at source size,
// as a 24-bit BMP or a JPEG that other decoders open; nothing left behind
// when there is no picture or the file cannot be written.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fixtures/media_streams/frame_number_pattern.h"
#include "tests/fixtures/playback_group/frame_number_reader.h"
#include "tests/outside/zentho_playback/playback_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace playbacktest {
namespace {

namespace fs = std::filesystem;

// number stays -1 unless the whole picture was decoded; width and height are filled from the
// header alone and may be set without it.
struct DecodedJpeg {
    int width = 0;
    int height = 0;
    int number = -1;
};

// Through the TurboJPEG API, independent of Qt's reader.
DecodedJpeg DecodeJpeg(const std::string& bytes) {
    DecodedJpeg decoded;
    tjhandle handle = tjInitDecompress();
    if (handle == nullptr) return decoded;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(handle, data, bytes.size(), &decoded.width, &decoded.height, &subsampling,
                            &colourspace) == 0) {
        // One grey byte a pixel with no padding between rows, hence the width as pitch below: 352
        // x 288 takes 101376 bytes.
        std::vector<unsigned char> luma(static_cast<size_t>(decoded.width) * decoded.height);
        if (tjDecompress2(handle, data, bytes.size(), luma.data(), decoded.width, decoded.width, decoded.height,
                          TJPF_GRAY, 0) == 0)
            decoded.number = mediastreams::ReadFrameNumber(luma.data(), decoded.width, decoded.width, decoded.height);
    }
    // Reached whether or not header and picture decoded, so the handle is released on each path
    // after its creation.
    tjDestroy(handle);
    return decoded;
}

// Reads a little-endian value: bytes 0x18 0x00 give 24. The casts to uint8_t keep a byte of 0x80
// or more from being sign-extended over the other half. Both bytes must lie within the string,
// which the caller checks first.
uint16_t U16At(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// Lists one level only and in no defined order, so callers sort before comparing with a list.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// Emptied first, because a file left by an earlier run would break the exact comparison of names.
// The path ends in a slash so that callers can append a file name directly.
std::string FreshFolder(const std::string& name) {
    const std::string folder = testsupport::HomeRoot() + "/" + name + "/";
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

class SnapshotTest : public PlaybackTest {
protected:
    // Plays 2 s and pauses; the frame number last presented on channel 0.
    int PlayAndPause(int handle) {
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return
        // void.
        EXPECT_EQ(AVPLAY_Play(handle), 0);
        Settle();
        AdvanceInSteps(2000, 200);
        EXPECT_EQ(AVPLAY_Pause(handle, 1), 0);
        // Waits for pictures still on their way, so the number read next is the one that stays on
        // the sink during the pause.
        Settle();
        const std::vector<int> numbers = Sink(0).Numbers();
        // -1 for no picture at all; callers require a number above 0, which also rules out frame
        // 0.
        return numbers.empty() ? -1 : numbers.back();
    }
};

TEST_F(SnapshotTest, WritesTheLastPresentedPictureAtSourceSizeByExtension) {
    const int handle = Open();
    const int shown = PlayAndPause(handle);
    ASSERT_GT(shown, 0);
    const std::string folder = FreshFolder("snapshots");

    struct Case {
        const char* name;
        bool jpeg;
    };
    // The extension picks the format whatever its case; one that is neither .jpg nor .jpeg, such
    // as .png, gets a BMP.
    const Case cases[] = {{"shot.bmp", false}, {"shot.jpg", true}, {"SHOT.JPEG", true}, {"shot.png", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + c.name;
        ASSERT_EQ(AVPLAY_CaptureBMP(handle, 0, path.c_str()), 0);
        const std::string bytes = testsupport::ReadFile(path);
        // More than the 54 bytes of a BMP's two headers, which also keeps the read at offset 28
        // below within the string.
        ASSERT_GT(bytes.size(), 54u);
        if (c.jpeg) {
            EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
            const DecodedJpeg decoded = DecodeJpeg(bytes);
            EXPECT_EQ(decoded.width, 352);
            EXPECT_EQ(decoded.height, 288);
            // The number drawn in the picture ties the file to the frame shown last, not just to
            // any picture of the right size.
            EXPECT_EQ(decoded.number, shown);
        } else {
            EXPECT_EQ(bytes.substr(0, 2), "BM");
            EXPECT_EQ(U16At(bytes, 28), 24) << "bits per pixel";
        }
        // Qt's reader goes by content, not by name.
        const QImage image =
            QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
        EXPECT_EQ(image.size(), QSize(352, 288));
        EXPECT_EQ(ReadFrameNumber(image), shown);
    }
    // Only the pictures: no temporary file stays beside them.
    std::vector<std::string> names = Names(folder);
    // Sorting goes by byte value, so the capital letters of SHOT.JPEG put it ahead of the
    // lower-case names.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"SHOT.JPEG", "shot.bmp", "shot.jpg", "shot.png"}));
    // Writing a snapshot leaves the presentation as it was.
    EXPECT_EQ(Sink(0).Numbers().back(), shown);
}

TEST_F(SnapshotTest, FailsWithoutAPictureAndLeavesNothingBehind) {
    // Channel 1 missing: that channel never has a picture.
    PlaybackGroup withoutChannel1 = Group();
    strcpy(withoutChannel1.paths[1], (testsupport::HomeRoot() + "/missing/T20160307-120000-01N.tst").c_str());
    const int playing = Open(withoutChannel1);
    // Channel 0 must have a picture here; otherwise the path cases below would fail for want of a
    // picture and prove nothing about paths.
    ASSERT_GT(PlayAndPause(playing), 0);
    // A thumbnail handle reads but never decodes for playback.
    PlaybackGroup firstChannel = Group();
    firstChannel.count = 1;
    int thumbnail = 0;
    ASSERT_EQ(OpenStatus(firstChannel, Views(1), 1, &thumbnail), 0);

    const std::string folder = FreshFolder("no_snapshots");
    const std::string notAFolder = folder + "plain_file";
    // The content is compared at the end, to show that a failed capture did not overwrite the file
    // standing in its way.
    testsupport::WriteFile(notAFolder, "x");
    fs::create_directories(folder + "taken.jpg");  // a folder where the picture should go

    struct Case {
        const char* what;
        int handle;
        int channel;
        std::string path;
    };
    // The first four cases have a usable path but no picture to write; the last four have channel
    // 0's picture but a path that cannot take it. Each row thus fails for one reason.
    const Case cases[] = {
        {"channel without a file", playing, 1, folder + "empty.bmp"},
        {"channel not in the group", playing, 9, folder + "other.bmp"},
        {"thumbnail handle", thumbnail, 0, folder + "thumb.jpg"},
        {"unknown handle", 999999, 0, folder + "unknown.bmp"},
        {"folder is a regular file", playing, 0, notAFolder + "/shot.jpg"},
        {"folder missing", playing, 0, folder + "missing/shot.bmp"},
        {"target is a folder", playing, 0, folder + "taken.jpg"},
        {"empty path", playing, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AVPLAY_CaptureBMP(c.handle, c.channel, c.path.c_str()), 1);
    }
    // Apart from the table, since a std::string cannot hold a null path.
    EXPECT_EQ(AVPLAY_CaptureBMP(playing, 0, nullptr), 1);
    std::vector<std::string> names = Names(folder);
    std::sort(names.begin(), names.end());
    // Only the two entries made above may remain, so neither a partial picture nor a temporary
    // file was left.
    EXPECT_EQ(names, (std::vector<std::string>{"plain_file", "taken.jpg"}));
    // The list above shows only the top level, so a file written inside the folder named like a
    // picture has to be looked for here.
    EXPECT_TRUE(Names(folder + "taken.jpg").empty());
    EXPECT_EQ(testsupport::ReadFile(notAFolder), "x");
}

}  // namespace
}  // namespace playbacktest
