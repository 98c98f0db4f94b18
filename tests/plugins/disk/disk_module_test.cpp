// avsrc_disk through its exports: the shared bodies, searches over a
// four-disk set, reading virtual files, and the mended faults.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "outside/aviro/avi_context.h"
#include "outside/aviro/avi_frame_cursor.h"
#include "plugins/disk/disk_names.h"
#include "tests/fixtures/media_streams/h264_picture_decoder.h"
#include "tests/plugins/disk/disk_test_support.h"

namespace {

using disktest::BuildDiskSet;
using disktest::FrameCopy;
using disktest::kTen;
using disktest::Module;
using disktest::OpenedFile;
using disktest::SetFile;

// The result of BuildDiskName is dereferenced unchecked, so the root must be short enough for a
// name to be built; a path that would be too long yields none.
std::string NameOf(const std::string& root, uint32_t start, int channel, bool alarm = false) {
    return *BuildDiskName(root, start, channel, alarm, kDiskRecordType);
}

// Runs the same calls first with a null handle and then with that of an open file, and expects the
// same answers. The output arguments are filled with marks beforehand, which shows that calls
// reporting success still leave them as they were.
TEST(DiskModuleTest, SharedBodiesAnswerAlikeWithAndWithoutAHandle) {
    const std::string root = BuildDiskSet("disk_shared", {{.channel = 0}});
    ASSERT_EQ(Module().ZIDERO_CheckFolder(root.c_str(), nullptr, 0, 0, nullptr, nullptr), 0);
    OpenedFile file(NameOf(root, kTen, 0), 0);
    ASSERT_TRUE(file.IsOpen()) << file.result;
    auto& m = Module();
    for (void* handle : {static_cast<void*>(nullptr), file.Handle()}) {
        ZIDERO_IO_NAME io;
        // A call that cleared or filled the struct would change the first byte, which is compared
        // with 0x5A below.
        std::memset(&io, 0x5A, sizeof io);
        ZIDERO_TERMINAL_INFO terminal;
        std::memset(&terminal, 0x5A, sizeof terminal);
        const uint8_t* head = reinterpret_cast<const uint8_t*>(&io);
        uint32_t length = 77;
        ZIDERO_WAVE_FORMAT wave;
        std::memset(&wave, 0x5A, sizeof wave);
        int a = 7, b = 7, c = 7;
        char key[64] = "k", user[64] = "u";
        EXPECT_EQ(m.ZIDERO_Initialize(), 0);
        EXPECT_EQ(m.ZIDERO_UnInitialize(), 0);
        EXPECT_EQ(m.ZIDERO_SearchMatchFile(root.c_str(), nullptr, nullptr), 0);
        EXPECT_EQ(m.ZIDERO_FEGetIOName(handle, &io), 0);
        EXPECT_EQ(m.ZIDERO_FEGetTerminalInfo(handle, &terminal), 0);
        EXPECT_EQ(m.ZIDERO_FEGetVideoHead(handle, &head, &length), 0);
        EXPECT_EQ(m.ZIDERO_HasGPS(handle), 0);
        EXPECT_EQ(m.ZIDERO_CheckFile(root.c_str(), nullptr, 0, 0, nullptr, nullptr), 1);
        EXPECT_EQ(m.ZIDERO_GetWaterMarkKeyUser(handle, key, user), 1);
        EXPECT_EQ(m.ZIDERO_HasWaterMark(handle), 9);
        EXPECT_EQ(m.ZIDERO_FEGetWaveFormat(handle, &wave, &a, &b, &c), 8);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&io)[0], 0x5A);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&terminal)[0], 0x5A);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&wave)[0], 0x5A);
        EXPECT_EQ(length, 77u);
        EXPECT_EQ(a + b + c, 21);
        EXPECT_STREQ(key, "k");
    }
    for (const char* name : {NameOf(root, kTen, 0).c_str(), "/x/H20160305-101500P1N110.264", "/x/a.avi"})
        EXPECT_EQ(m.ZIDERO_CheckFileName(name), 1) << name;
}

// Five files come out as two groups. Channel 0's files at 10:00:00 and 10:00:02 share the first
// slot and the one at 10:00:05 gets its own. Channels 1 and 2 have one file each, so they appear
// in the first slot only.
TEST(DiskModuleTest, GroupsSlotsNamesAlignedTimesAndMarksEvents) {
    // Channel 0 is the fullest: its second file starts 2 s after the first,
    // its third 3 s after the second. Channel 1's files start at 10:05 but
    // pair with channel 0's by position.
    const std::vector<testsupport::DiskEventRecord> endsInside{{0x0C, 0, kTen - 100}, {0x0C, 0x80000000, kTen + 1}};
    // Each pair of records is one event. The event above ends at 10:00:01, inside the slot from
    // 10:00:00 to 10:00:02, and gives channel 1 an alarm name. This one runs from 100 s before the
    // slot's start to 100 s after it, with neither end inside, and leaves channel 2's name plain.
    const std::vector<testsupport::DiskEventRecord> covers{{0x20, 0, kTen - 100}, {0x20, 0x80000000, kTen + 100}};
    const std::string root = BuildDiskSet(
        "disk_groups", {{.channel = 0, .start = kTen, .end = kTen + 2},
                        {.disk = 1, .channel = 0, .start = kTen + 2, .end = kTen + 4, .firstPicture = 50},
                        {.disk = 2, .channel = 0, .start = kTen + 5, .end = kTen + 7, .firstPicture = 120},
                        {.channel = 1, .start = kTen + 300, .end = kTen + 302, .events = endsInside},
                        {.disk = 3, .channel = 2, .start = kTen, .end = kTen + 2, .events = covers}});
    // Groups() takes no folder, so this check must come first to tell the module which disk set to
    // search.
    ASSERT_EQ(Module().ZIDERO_CheckFolder(root.c_str(), nullptr, 0, 0, nullptr, nullptr), 0);
    const auto groups = disktest::Groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].count, 3u);
    // The seed joins its slot last, so channel 0's entry is its later name.
    EXPECT_STREQ(groups[0].paths[0], NameOf(root, kTen + 2, 0).c_str());
    // Channel 1's file starts at 10:05:00, but its name carries the slot's start, 10:00:00.
    EXPECT_STREQ(groups[0].paths[1], NameOf(root, kTen, 1, true).c_str());
    EXPECT_STREQ(groups[0].paths[2], NameOf(root, kTen, 2).c_str());
    EXPECT_EQ(groups[0].channel[1], 1);
    // The two channel 0 files in this slot last 2 s each; the slot reports 2000 ms, not their sum.
    EXPECT_EQ(groups[0].durationMs, 2000u);
    EXPECT_EQ(groups[0].start.wHour, 10);
    // The flag stays 0 although paths[1] is an alarm name. In the engine test, where the entry at
    // index 0 has the event, it is 1.
    EXPECT_EQ(groups[0].alarmFlag, 0u);
    EXPECT_EQ(groups[1].count, 1u);
    EXPECT_STREQ(groups[1].paths[0], NameOf(root, kTen + 5, 0).c_str());
    EXPECT_EQ(groups[1].start.wSecond, 5);

    const auto events = disktest::Events(root);
    std::vector<uint32_t> codes;
    for (const auto& event : events) {
        codes.push_back(event.code);
        EXPECT_EQ(event.eventClass, 2u);
    }
    // Codes come per bit, not per event: 0x0C has two bits set and gives 1107 and 1001, while 0x20
    // has one and gives 1003.
    EXPECT_EQ(codes, (std::vector<uint32_t>{1107, 1001, 1003}));
    EXPECT_EQ(disktest::Days(root).size(), 5u) << "one record per file";
    EXPECT_STREQ(disktest::Days(root)[0].path, root.c_str());
}

// 0xFFFFF sets 20 bits, yet 17 codes are expected, so the two do not match one to one. The order
// is not numeric either: 1018 comes first and 1001 tenth. Comparing whole vectors pins both order
// and count.
TEST(DiskModuleTest, ReportsEveryEventBitInItsOrder) {
    std::vector<testsupport::DiskEventRecord> all{{0xFFFFF, 0, kTen}, {0xFFFFF, 0x80000000, kTen + 1}};
    const std::string root = BuildDiskSet("disk_codes", {{.channel = 3, .events = all}});
    ASSERT_EQ(Module().ZIDERO_CheckFolder(root.c_str(), nullptr, 0, 0, nullptr, nullptr), 0);
    std::vector<uint32_t> codes;
    for (const auto& event : disktest::Events(root)) codes.push_back(event.code);
    EXPECT_EQ(codes, (std::vector<uint32_t>{1018, 1107, 1111, 1102, 1103, 1017, 1113, 1019, 1020, 1001, 1002, 1003,
                                            1004, 1005, 1006, 1007, 1008}));
}

// The module is loaded once per process, so a disk set checked by an earlier test may still be
// known to it. A refused check has to drop that set, which is why Groups() must come back empty.
TEST(DiskModuleTest, FolderWithoutRecordingsIsNotClaimed) {
    const std::string empty = disktest::FreshFolder("disk_empty");
    EXPECT_EQ(Module().ZIDERO_CheckFolder(empty.c_str(), nullptr, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(Module().ZIDERO_SearchEvent(empty.c_str(), nullptr, nullptr), 1);
    EXPECT_TRUE(disktest::Groups().empty());

    // The demo recordings: the recorders' own files in a day folder, no disk set.
    const std::string demo = disktest::FreshFolder("disk_demo_direct");
    const std::string command =
        std::string(CORVANE_BIN_DIR) + "/make_demo_recordings '" + demo + "' --slot-seconds 3 > /dev/null 2>&1";
    // A failed generator could leave an empty folder, which is refused as well, so the test stops
    // here rather than pass for the wrong reason.
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const std::string& folder : {demo, demo + "2016-03-05/"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(Module().ZIDERO_CheckFolder(folder.c_str(), nullptr, 0, 0, nullptr, nullptr), 1);
        EXPECT_TRUE(disktest::Groups().empty());
    }
}

// The two files share disk and start but differ in channel and picture numbers, so a reader that
// mixes them up fails the frame comparison.
TEST(DiskModuleTest, ReadsEveryFrameOfAVirtualFileAsWritten) {
    const std::string root = BuildDiskSet("disk_read", {{.channel = 0, .end = kTen + 4},
                                                        {.channel = 5, .end = kTen + 4, .firstPicture = 500}});
    for (int channel : {0, 5}) {
        OpenedFile file(NameOf(root, kTen, channel), channel);
        ASSERT_TRUE(file.IsOpen()) << file.result;
        ZIDERO_FILE_INFO info{};
        ASSERT_EQ(Module().ZIDERO_FEGetFileInfo(file.Handle(), &info), 0);
        EXPECT_EQ(info.start.wHour, 10);
        EXPECT_EQ(info.durationMs, 4000u);
        const uint64_t firstPts = info.firstPts;  // packed: no reference to it
        EXPECT_EQ(firstPts, uint64_t{kTen} * 1'000'000);
        EXPECT_EQ(info.channel, uint32_t(channel));
        EXPECT_EQ(info.recordType, 25u);
        int width = 0, height = 0, v[5] = {7, 7, 7, 7, 7};
        double rate = 0;
        char codec[ZIDERO_CODEC_TEXT_SIZE] = {};
        ASSERT_EQ(Module().ZIDERO_FEGetVideoParam(file.Handle(), &width, &height, &rate, codec), 0);
        EXPECT_EQ(width, 176);
        EXPECT_EQ(height, 144);
        EXPECT_EQ(rate, 25.0);
        EXPECT_STREQ(codec, "H264");
        // The format tag 69 and bit rate 32000 set by NumberedFile() come back in the last two
        // values; the first three keep their 7s, which add up to 21.
        ASSERT_EQ(Module().ZIDERO_FEGetAudioParam(file.Handle(), &v[0], &v[1], &v[2], &v[3], &v[4]), 0);
        EXPECT_EQ(v[0] + v[1] + v[2], 21);
        EXPECT_EQ(v[3], 69);
        EXPECT_EQ(v[4], 32000);
        const auto expected = disktest::Expected(disktest::NumberedFile(kTen, 4, channel == 0 ? 0 : 500));
        const auto frames = file.ReadAll();
        // Four seconds make 100 pictures, 100 audio frames and 4 information records: 204 frames,
        // compared by time, type and bytes.
        EXPECT_EQ(frames, expected);
        ZIDERO_FRAME frame{};
        EXPECT_EQ(Module().ZIDERO_FEReadFrame(file.Handle(), &frame, nullptr), 1);
    }
}

// The step calls run against their names: ZIDERO_FEBackwardIFrame goes to later key frames and
// ZIDERO_FEForwardIFrame to earlier ones. Each expected picture depends on the read position the
// previous call left, so the calls cannot be reordered.
TEST(DiskModuleTest, SeeksAndStepsByKeyFrames) {
    const std::string root = BuildDiskSet("disk_seek", {{.channel = 0, .end = kTen + 4}});
    OpenedFile file(NameOf(root, kTen, 0), 0);
    ASSERT_TRUE(file.IsOpen()) << file.result;
    auto& m = Module();
    const uint64_t base = uint64_t{kTen} * 1'000'000;
    // Key frames every 10 pictures: one each 400 ms.
    EXPECT_EQ(m.ZIDERO_FESeekIFrameAndGetPts(file.Handle(), base + 2'000'000), base + 2'000'000);
    ZIDERO_FRAME frame{};
    ASSERT_EQ(m.ZIDERO_FEReadFrame(file.Handle(), &frame, nullptr), 0);
    EXPECT_EQ(frame.type, uint32_t(ZIDERO_FRAME_KEY_VIDEO));
    // At 25 pictures per second, 2 s is picture 50, a multiple of 10 and so a key frame; the seek
    // lands on it exactly.
    EXPECT_EQ(mediastreams::DecodeFrameNumber(frame.data, frame.size), 50);
    // Reading picture 50 left the position behind it, so the next key frame is 60. The step then
    // moves on to 70, where the loop below starts.
    ASSERT_EQ(m.ZIDERO_FEBackwardIFrame(file.Handle(), &frame, nullptr), 0);
    EXPECT_EQ(mediastreams::DecodeFrameNumber(frame.data, frame.size), 60);
    // A step hands out the key frame at the read position, then moves.
    for (int picture : {70, 60, 50, 40}) {
        ASSERT_EQ(m.ZIDERO_FEForwardIFrame(file.Handle(), &frame, nullptr), 0);
        EXPECT_EQ(mediastreams::DecodeFrameNumber(frame.data, frame.size), picture);
    }
    ASSERT_EQ(m.ZIDERO_FESeekBegin(file.Handle()), 0);
    ASSERT_EQ(m.ZIDERO_FEReadFrame(file.Handle(), &frame, nullptr), 0);
    EXPECT_EQ(mediastreams::DecodeFrameNumber(frame.data, frame.size), 0);
    // Picture 0 has just been read, yet the first step still hands it out; the second finds no
    // earlier key frame and returns 1.
    EXPECT_EQ(m.ZIDERO_FEForwardIFrame(file.Handle(), &frame, nullptr), 0);
    EXPECT_EQ(mediastreams::DecodeFrameNumber(frame.data, frame.size), 0);
    EXPECT_EQ(m.ZIDERO_FEForwardIFrame(file.Handle(), &frame, nullptr), 1) << "nothing before the start";
}

// Both sets hold a file with the same base name, and only the first folder was checked. The root
// in the path must choose the disk, even when opens switch back and forth between the sets.
TEST(DiskModuleTest, EachNamePlaysItsOwnDisk) {
    const std::string first = BuildDiskSet("disk_one", {{.channel = 0}});
    const std::string second = BuildDiskSet("disk_two", {{.channel = 0, .firstPicture = 700}});
    ASSERT_EQ(Module().ZIDERO_CheckFolder(first.c_str(), nullptr, 0, 0, nullptr, nullptr), 0);
    for (const auto& [root, picture] : {std::pair{second, 700}, std::pair{first, 0}, std::pair{second, 700}}) {
        OpenedFile file(NameOf(root, kTen, 0), 0);
        ASSERT_TRUE(file.IsOpen()) << root;
        const auto frames = file.ReadAll();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(mediastreams::DecodeFrameNumber(frames[0].bytes.data(), frames[0].bytes.size()), picture) << root;
    }
}

// Entries are packed: channel 2 on its own sits at index 0, so a caller must read the channel from
// the group and not take it from the index.
TEST(DiskModuleTest, SlotOfOneChannelOpensThatChannel) {
    const std::string root = BuildDiskSet("disk_only2", {{.channel = 2, .firstPicture = 200}});
    ASSERT_EQ(Module().ZIDERO_CheckFolder(root.c_str(), nullptr, 0, 0, nullptr, nullptr), 0);
    const auto groups = disktest::Groups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].count, 1u);
    EXPECT_EQ(groups[0].channel[0], 2);
    OpenedFile file(groups[0].paths[0], groups[0].channel[0]);
    ASSERT_TRUE(file.IsOpen());
    const auto frames = file.ReadAll();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(mediastreams::DecodeFrameNumber(frames[0].bytes.data(), frames[0].bytes.size()), 200);
}

// Three opens must fail with 1: an entry that ends before it starts and has no data, a data file
// without chunks, and a channel that does not match the name. The first entry is still listed by
// the search.
TEST(DiskModuleTest, EntryBeingWrittenAndUnreadableFirstFrameFailTheOpen) {
    const std::string root = BuildDiskSet(
        "disk_writing", {{.channel = 0, .start = kTen, .end = kTen - 5, .withData = false},
                         {.channel = 1, .start = kTen + 10, .end = kTen + 12,
                          .change = [](testsupport::DataFileBuilder& data) { data.chunks.clear(); }}});
    ASSERT_EQ(Module().ZIDERO_CheckFolder(root.c_str(), nullptr, 0, 0, nullptr, nullptr), 0);
    const auto names = disktest::Groups();
    bool listed = false;
    // The entry is looked up by name, so the test does not depend on group order. Its length of -5
    // s must show as 0 ms.
    for (const auto& group : names)
        if (std::string(group.paths[0]) == NameOf(root, kTen, 0)) {
            listed = true;
            EXPECT_EQ(group.durationMs, 0u);
        }
    EXPECT_TRUE(listed);
    EXPECT_EQ(OpenedFile(NameOf(root, kTen, 0), 0).result, 1);
    EXPECT_EQ(OpenedFile(NameOf(root, kTen + 10, 1), 1).result, 1);
    EXPECT_EQ(OpenedFile(NameOf(root, kTen + 10, 1), 3).result, 1) << "no file of that channel";
}

// One thread keeps switching the module between two disk sets while two readers play files of the
// first. Each reader must get its complete file whichever set is current.
TEST(DiskModuleTest, ReadersOutliveResetsWhileSearchesRunOnOtherThreads) {
    const std::string first = BuildDiskSet("disk_busy1", {{.channel = 0, .end = kTen + 6},
                                                          {.channel = 1, .end = kTen + 6, .firstPicture = 300}});
    const std::string second = BuildDiskSet("disk_busy2", {{.channel = 0, .end = kTen + 6}});
    std::atomic<bool> done{false};
    std::thread searcher([&] {
        for (int round = 0; !done; ++round) {
            const std::string& folder = round % 2 ? first : second;
            Module().ZIDERO_CheckFolder(folder.c_str(), nullptr, 0, 0, nullptr, nullptr);
            disktest::Groups();
            disktest::Events(folder);
        }
    });
    // The vector is sized before the threads start and each reader writes its own element, so no
    // lock is needed. A failed open leaves a count of 0, which fails the comparison.
    std::vector<size_t> counts(2);
    std::vector<std::thread> readers;
    for (int channel : {0, 1})
        readers.emplace_back([&, channel] {
            OpenedFile file(NameOf(first, kTen, channel), channel);
            if (file.IsOpen()) counts[channel] = file.ReadAll().size();
        });
    for (auto& reader : readers) reader.join();
    // The searcher is stopped only after both readers have finished, so the searches go on for as
    // long as the reads do.
    done = true;
    searcher.join();
    // 150 pictures, 150 audio frames and 6 information records make 306. The first picture number
    // does not change the count, so one value serves both channels.
    const size_t expected = disktest::Expected(disktest::NumberedFile(kTen, 6, 0)).size();
    EXPECT_EQ(counts[0], expected);
    EXPECT_EQ(counts[1], expected);
}

}  // namespace

namespace {

// The video frames of an AVI file as aviro_core reads them.
std::vector<std::vector<uint8_t>> AviVideoFrames(const std::string& path, int* variant) {
    // A file that cannot be opened gives an empty list and leaves variant untouched, so the caller
    // must set it beforehand.
    std::vector<std::vector<uint8_t>> frames;
    AviContext* context = AviOpenRead(path.c_str(), {});
    if (context == nullptr) return frames;
    *variant = context->variant;
    AviFrameCursor cursor(*context);
    // One buffer serves each read, so a video frame is copied out, cut to its own size, before the
    // next read.
    std::vector<uint8_t> buffer(512000);
    AviFrameHead head;
    while (cursor.Read(buffer.data(), static_cast<uint32_t>(buffer.size()), head) > 0)
        if (head.type == kAviFrameVideo) frames.emplace_back(buffer.begin(), buffer.begin() + head.size);
    AviClose(context);
    return frames;
}

// Copies the pictures of a virtual file into an AVI file, reads them back and expects the same
// bytes in the same order. A .264 target is refused with a null writer.
TEST(DiskModuleTest, WritesAviThroughTheRecordersLibraryAndNothingElse) {
    const std::string root = BuildDiskSet("disk_convert", {{.channel = 0, .end = kTen + 2}});
    const std::string output = disktest::FreshFolder("disk_convert_out") + "out.avi";
    auto& m = Module();
    EXPECT_EQ(m.ZIDERO_InitWriteFile((root + "out.264").c_str()), nullptr);
    void* writer = m.ZIDERO_InitWriteFile(output.c_str());
    ASSERT_NE(writer, nullptr);
    ZIDERO_VIDEO_PARAM video{};
    video.width = 176;
    video.height = 144;
    video.frameRate = 25;
    std::strcpy(video.codec, "H264");
    ASSERT_EQ(m.ZIDERO_WriteFileVideoParam(writer, &video, 0), 0);
    OpenedFile file(NameOf(root, kTen, 0), 0);
    ASSERT_TRUE(file.IsOpen());
    std::vector<std::vector<uint8_t>> written;
    for (FrameCopy& frame : file.ReadAll()) {
        // Audio and information frames are left out, since the writer was given video parameters
        // only.
        if (frame.type != ZIDERO_FRAME_KEY_VIDEO && frame.type != ZIDERO_FRAME_VIDEO) continue;
        ZIDERO_FRAME out{};
        out.pts = frame.pts;
        out.type = frame.type;
        out.data = frame.bytes.data();
        out.size = static_cast<uint32_t>(frame.bytes.size());
        ASSERT_EQ(m.ZIDERO_WriteFileWriteFrame(writer, &out, 0, 0, 0), 0);
        written.push_back(frame.bytes);
    }
    ASSERT_EQ(m.ZIDERO_WriteFileCloseFile(writer), 0);
    int variant = 0;
    // This call also fills variant, so it must come before the check on it.
    EXPECT_EQ(AviVideoFrames(output, &variant), written);
    EXPECT_EQ(variant, 3) << "\"qel3\", the recorders' finished file";
}

}  // namespace
