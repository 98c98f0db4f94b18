/*
 * Makes ASF test files through the library's own calls and reads them back as plain structs that
 * compare by value. A test builds a list of frames, WriteFile passes it through a writer and
 * returns the stream numbers, and Expected uses those numbers to turn the same list into what a
 * reader should return. ReadRest does the reading for both ReadWholeFile and ReadFileBytes, and
 * passes frames through TakeFrame, which copies and then frees the library's buffer. The remaining
 * functions generate content or handle folders and raw bytes.
 */
#include "tests/outside/asfex/asf_test_files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/outside/asfex/asf_file_bytes.h"
#include "tests/support/test_home.h"

namespace asftest {

StreamNumbers WriteFile(const std::string& path, const StreamSetup& setup,
                        const std::vector<Frame>& frames) {
    // The numbers stay 0 if no writer could be created. Later failures are only recorded, so the
    // writer is still destroyed at the end.
    StreamNumbers streams;
    AsfWriter* writer = nullptr;
    EXPECT_EQ(ASF_CreateWriter(&writer, path.c_str()), 0);
    if (!writer) return streams;
    EXPECT_EQ(ASF_SetVideoStreamParams(writer, &streams.video, &setup.video), 0);
    EXPECT_EQ(ASF_SetAudioStreamParams(writer, &streams.audio, &setup.audio), 0);
    EXPECT_EQ(ASF_SetBinaryStreamParams(writer, &streams.info, setup.headerBlock.data(),
                                        static_cast<uint32_t>(setup.headerBlock.size())),
              0);
    // The three streams are described first, because the calls above fill in the numbers that Of()
    // needs for each frame below.
    EXPECT_EQ(ASF_BeginWriting(writer), 0);
    for (const Frame& frame : frames)
        EXPECT_EQ(ASF_WriteFrame(writer, streams.Of(frame.kind), frame.timeMs, frame.bytes.data(),
                                 static_cast<uint32_t>(frame.bytes.size()), frame.keyFrame ? 1 : 0),
                  0);
    EXPECT_EQ(ASF_EndWriting(writer), 0);
    // This is the commit, so it stands between ending the file and destroying the writer.
    EXPECT_EQ(ASF_Fd(writer), 0);
    ASF_DestroyWriter(writer);
    return streams;
}

void PrintTo(const ReadFrame& frame, std::ostream* out) {
    *out << "{stream " << frame.stream << ", time " << frame.timeMs << ", " << frame.bytes.size()
         << " bytes" << (frame.keyFrame ? ", key" : "");
    // int{} prints a byte as a number, not as a character. With content from DistinctBytes these
    // four bytes are the seed, low byte first, which tells which frame it was.
    for (size_t i = 0; i < frame.bytes.size() && i < 4; ++i) *out << " " << int{frame.bytes[i]};
    *out << "}";
}

ReadFrame Expected(const Frame& frame, const StreamNumbers& streams) {
    // The reader's times include the preroll: a frame written at 40 comes back at 40 +
    // ASF_PREROLL_MS.
    return ReadFrame{streams.Of(frame.kind), static_cast<uint64_t>(frame.timeMs) + ASF_PREROLL_MS,
                     frame.bytes, frame.keyFrame};
}

std::vector<ReadFrame> Expected(const std::vector<Frame>& frames, const StreamNumbers& streams) {
    std::vector<ReadFrame> expected;
    for (const Frame& frame : frames) expected.push_back(Expected(frame, streams));
    return expected;
}

ReadFrame TakeFrame(int result, AsfFrame& frame) {
    EXPECT_EQ(result, 0);
    // After a failed call there is no frame to copy or free.
    if (result != 0) return ReadFrame{};
    // The copy has to come before ASF_FreeFrame, as the data still belongs to the library here.
    ReadFrame copy{frame.stream, frame.timeMs,
                   std::vector<uint8_t>(frame.data, frame.data + frame.length), frame.keyFrame == 1};
    EXPECT_TRUE(frame.keyFrame == 0 || frame.keyFrame == 1);
    ASF_FreeFrame(&frame);
    return copy;
}

std::vector<ReadFrame> ReadRest(AsfReader* reader) {
    std::vector<ReadFrame> frames;
    AsfFrame frame{};
    int result = 0;
    while ((result = ASF_ReadFrame(reader, &frame)) == 0) frames.push_back(TakeFrame(0, frame));
    // Any nonzero result ends the loop, so this check tells a normal end from a read error. The
    // frames read before an error are still returned.
    EXPECT_EQ(result, ASF_E_EOF);
    return frames;
}

std::vector<ReadFrame> ReadWholeFile(const std::string& path) {
    AsfReader* reader = nullptr;
    EXPECT_EQ(ASF_CreateReader(&reader, path.c_str()), 0) << path;
    if (!reader) return {};
    std::vector<ReadFrame> frames = ReadRest(reader);
    ASF_DestroyReader(reader);
    return frames;
}

std::vector<uint8_t> DistinctBytes(uint32_t seed, size_t length) {
    std::vector<uint8_t> bytes(length);
    // Unsigned arithmetic wraps by definition, so a seed gives the same bytes on every platform.
    // The top byte of the state is used because the low bits of such a generator repeat after
    // short periods.
    uint32_t state = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<uint8_t>(state >> 24);
    }
    // The seed is stored twice, low byte first: 100000 gives A0 86 01 00 A0 86 01 00. Different
    // seeds therefore give different content from four bytes on; shorter frames hold only part of
    // the seed.
    for (size_t i = 0; i < std::min<size_t>(length, 8); ++i)
        bytes[i] = static_cast<uint8_t>(seed >> (8 * (i % 4)));
    return bytes;
}

std::vector<Frame> Interleave(const std::vector<Picture>& pictures) {
    std::vector<Frame> frames;
    // Audio and information frames share this counter. It starts far below the 100000 from which
    // SyntheticRecording seeds its pictures, so the contents stay distinct.
    uint32_t seed = 1;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int64_t time = int64_t{40} * static_cast<int64_t>(i);
        frames.push_back(Frame{Kind::Audio, time, DistinctBytes(seed++, 104), false});
        frames.push_back(Frame{Kind::Video, time, pictures[i].bytes, pictures[i].keyFrame});
        // The first picture counts too: pictures 0, 5, 10 and so on are followed by an information
        // frame, so six pictures give 14 frames.
        if (i % 5 == 0) frames.push_back(Frame{Kind::Info, time, DistinctBytes(seed++, 60), false});
    }
    return frames;
}

std::vector<Frame> SyntheticRecording(int videoFrames, int gop, size_t keySize, size_t otherSize) {
    std::vector<Picture> pictures;
    for (int i = 0; i < videoFrames; ++i) {
        // Picture 0 is a key frame whatever the distance, and `gop` must not be 0.
        const bool key = i % gop == 0;
        pictures.push_back(Picture{DistinctBytes(100000 + i, key ? keySize : otherSize), key});
    }
    return Interleave(pictures);
}

std::vector<uint8_t> WriterHeaderObject() {
    // Written and read once per process; later calls return a copy of the same header.
    static const std::vector<uint8_t> header = [] {
        const std::string path = FreshFolder("writer_header") + "empty.asf";
        WriteFile(path, StreamSetup{}, {});
        const std::vector<uint8_t> file = ReadBytes(path);
        return std::vector<uint8_t>(file.begin(), file.begin() + HeaderObjectSize(file));
    }();
    return header;
}

BytesRead ReadFileBytes(const std::vector<uint8_t>& bytes) {
    // Numbers the files so that each call in a process has its own path.
    static int files = 0;
    const std::string path = testsupport::HomeRoot() + "/bytes." + std::to_string(++files) + ".asf";
    WriteBytes(path, bytes);
    BytesRead read;
    AsfReader* reader = nullptr;
    // The result is handed back unchecked, since tests of damaged files expect an error here.
    read.openResult = ASF_CreateReader(&reader, path.c_str());
    if (reader) read.frames = ReadRest(reader);
    // Also reached with a null reader after a failed open.
    ASF_DestroyReader(reader);
    unlink(path.c_str());
    return read;
}

// A file that can't be opened gives an empty vector, not a test failure.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed assertion returns from this function only; the caller goes on.
    ASSERT_TRUE(out.good()) << path;
}

std::string FreshFolder(const std::string& name) {
    const std::string folder = testsupport::HomeRoot() + "/" + name;
    // Leftovers of an earlier run go first, as mkdir fails on an existing folder. It also makes
    // one level only, so the test home must exist.
    testsupport::RemoveTree(folder);
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    return folder + "/";
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order; sorting makes the result comparable. A folder that can't be
    // opened gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace asftest
