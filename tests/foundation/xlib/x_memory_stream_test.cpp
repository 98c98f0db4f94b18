// The memory stream over reserved pages: sizes in pages of this system, the
// stream calls' results at their edges, growth that moves the data only
// rarely, and files loaded and saved for real (a failing save in a child
// with a small file-size limit).
#include "foundation/xlib/x_memory_stream.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/virtual_memory.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/utf8_text.h"

namespace {

// Taken from the running system so that the capacities expected below also hold where pages are
// larger than 4096 bytes.
const uint32_t kPage = static_cast<uint32_t>(core::PageSize());

using testsupport::Wide;

// Copies from the start of the buffer whatever the stream position is, and by length, so zero
// bytes are kept.
std::string Bytes(xMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()), stream.GetSize());
}

TEST(xMemoryStream, TheFirstWriteCommitsOnePageAndTheSizeFollowsTheData) {
    xMemoryStream stream(0, 4096);
    // Creating the stream commits nothing; there is no buffer until data arrives.
    EXPECT_EQ(stream.GetBuffer(), nullptr);
    uint32_t written = 0;
    ASSERT_EQ(stream.Write("0123456789", 10, &written), S_OK);
    EXPECT_EQ(written, 10u);
    EXPECT_EQ(stream.GetCapacity(), kPage);
    EXPECT_EQ(stream.GetSize(), 10u);
    EXPECT_EQ(stream.GetPosition(), 10u);
    EXPECT_TRUE(stream.IsEof());

    // A full page more moves on to the next page.
    const std::vector<uint8_t> page(kPage, 'p');
    // The stream then holds kPage + 10 bytes, which need two pages.
    ASSERT_EQ(stream.Write(page.data(), kPage, nullptr), S_OK);
    EXPECT_EQ(stream.GetCapacity(), 2 * kPage);
    // The old bytes survive the growth and the new ones follow without a gap.
    EXPECT_EQ(Bytes(stream).substr(0, 11), "0123456789p");
}

TEST(xMemoryStream, ReadSeekAndTypedValuesAtTheirEdges) {
    xMemoryStream stream;
    // The writes add up to 1 + 2 + 4 + 4 + 3 = 14 bytes, the end position that the seeks below
    // rely on. The values are chosen so that the low byte first order shows as 01, 02, 03 and so
    // on.
    ASSERT_EQ(stream.WriteUInt8(0x01), S_OK);
    ASSERT_EQ(stream.WriteUInt16(0x0302), S_OK);
    ASSERT_EQ(stream.WriteUInt32(0x07060504), S_OK);
    ASSERT_EQ(stream.WriteInt32(-1), S_OK);
    EXPECT_EQ(stream.WriteBytes("abc", 3), 3u);
    // The literal is split before "abc" because a, b and c are hex digits and would be taken into
    // the last \xff escape.
    EXPECT_EQ(Bytes(stream), std::string("\x01\x02\x03\x04\x05\x06\x07\xff\xff\xff\xff" "abc", 14));

    // Starts at 99 so that the zero has to be written by Read, which reports the end of the data
    // with S_FALSE.
    uint32_t read = 99;
    char out[4];
    EXPECT_EQ(stream.Read(out, 4, &read), S_FALSE);
    EXPECT_EQ(read, 0u);

    // Each row seeks to start and then applies the move. Results are clamped to 0..14 and still
    // return S_OK: 100 from the beginning lands on 14, and -100 from 5 lands on 0. INT64_MIN
    // checks that the sum is clamped without wrapping.
    const struct {
        int64_t move;
        DWORD origin;
        uint64_t start;
        uint64_t position;
    } seeks[] = {
        {100, STREAM_SEEK_SET, 0, 14}, {3, STREAM_SEEK_SET, 0, 3},   {-100, STREAM_SEEK_CUR, 5, 0},
        {2, STREAM_SEEK_CUR, 5, 7},    {-4, STREAM_SEEK_END, 0, 10}, {4, STREAM_SEEK_END, 0, 14},
        {-100, STREAM_SEEK_END, 0, 0}, {INT64_MIN, STREAM_SEEK_CUR, 14, 0},
    };
    for (const auto& seek : seeks) {
        ASSERT_EQ(stream.Seek(static_cast<int64_t>(seek.start), STREAM_SEEK_SET, nullptr), S_OK);
        uint64_t position = 99;
        EXPECT_EQ(stream.Seek(seek.move, seek.origin, &position), S_OK);
        EXPECT_EQ(position, seek.position) << seek.move << " from " << seek.origin;
    }
    // An unknown origin is refused and leaves the position at 0, where the last row put it; the
    // typed reads below depend on that.
    EXPECT_EQ(stream.Seek(0, 3, nullptr), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream.GetPosition(), 0u);

    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    EXPECT_EQ(stream.ReadUInt8(&u8), S_OK);
    EXPECT_EQ(stream.ReadUInt16(&u16), S_OK);
    EXPECT_EQ(stream.ReadUInt32(&u32), S_OK);
    EXPECT_EQ(u8, 1);
    EXPECT_EQ(u16, 0x0302);
    EXPECT_EQ(u32, 0x07060504u);
    EXPECT_EQ(stream.Seek32(-3, STREAM_SEEK_END, nullptr), S_OK);
    // With false the byte is only looked at, so the next call returns the same 'a'; with true the
    // position moves on.
    EXPECT_EQ(stream.GetByte(false), 'a');
    EXPECT_EQ(stream.GetByte(true), 'a');
    EXPECT_EQ(stream.GetByte(true), 'b');
    EXPECT_EQ(stream.GetByte(true), 'c');
    try {
        // The end is signalled by throwing the int -1, since GetByte returns the byte itself and
        // has no separate result code.
        stream.GetByte(true);
        ADD_FAILURE() << "no exception at the end";
    } catch (int code) {
        EXPECT_EQ(code, -1);
    }

    EXPECT_EQ(stream.Read(nullptr, 1, &read), STG_E_INVALIDPOINTER);
    EXPECT_EQ(stream.Write(nullptr, 1, nullptr), STG_E_INVALIDPOINTER);
    EXPECT_EQ(stream.Revert(), E_NOTIMPL);
    EXPECT_EQ(stream.Commit(0), E_NOTIMPL);
    EXPECT_EQ(stream.Clone(nullptr), E_NOTIMPL);
    EXPECT_EQ(stream.CopyTo(nullptr, 1, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(stream.LockRegion(0, 1, 0), E_NOTIMPL);
    EXPECT_EQ(stream.UnlockRegion(0, 1, 0), E_NOTIMPL);
}

TEST(xMemoryStream, SetSizeCommitsAndDecommitsWholePages) {
    xMemoryStream stream(0, 4096);
    const std::vector<uint8_t> data(3 * kPage, 'd');
    ASSERT_EQ(stream.Write(data.data(), 3 * kPage, nullptr), S_OK);
    EXPECT_EQ(stream.GetCapacity(), 3 * kPage);

    // Growing leaves the size.
    ASSERT_EQ(stream.SetSize(4 * kPage + 1), S_OK);
    EXPECT_EQ(stream.GetCapacity(), 5 * kPage);
    EXPECT_EQ(stream.GetSize(), 3 * kPage);

    // Shrinking cuts the size and gives the pages above back.
    ASSERT_EQ(stream.SetSize(kPage + 10), S_OK);
    EXPECT_EQ(stream.GetCapacity(), 2 * kPage);
    EXPECT_EQ(stream.GetSize(), kPage + 10);

    // Exactly the committed size commits one page more.
    ASSERT_EQ(stream.SetDataSize(2 * kPage), S_OK);
    EXPECT_EQ(stream.GetCapacity(), 3 * kPage);
    EXPECT_EQ(stream.GetSize(), 2 * kPage);
    // Unlike SetSize, SetDataSize cuts the size and keeps the committed pages.
    ASSERT_EQ(stream.SetDataSize(5), S_OK);
    EXPECT_EQ(stream.GetCapacity(), 3 * kPage);

    // Address space that cannot exist: refused, nothing changes.
    EXPECT_EQ(stream.SetDataSize(UINT64_MAX - 1), STG_E_MEDIUMFULL);
    EXPECT_EQ(stream.SetSize(UINT64_MAX), STG_E_MEDIUMFULL);
    EXPECT_EQ(stream.GetSize(), 5u);
    EXPECT_EQ(stream.GetCapacity(), 3 * kPage);

    // The second argument decides whether the committed pages are kept. With false the stream goes
    // down to what the first argument needs: one page for 10 bytes, and no buffer at all for 0.
    ASSERT_EQ(stream.Reset(0, true), S_OK);
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_EQ(stream.GetCapacity(), 3 * kPage);
    ASSERT_EQ(stream.Reset(10, false), S_OK);
    EXPECT_EQ(stream.GetCapacity(), kPage);
    ASSERT_EQ(stream.Reset(0, false), S_OK);
    EXPECT_EQ(stream.GetCapacity(), 0u);
    EXPECT_EQ(stream.GetBuffer(), nullptr);
}

// Each move copies everything held, so appending must move the data only a
// logarithmic number of times.
TEST(xMemoryStream, AppendingByteByByteMovesTheDataRarely) {
    xMemoryStream stream(0, 4096);
    const uint8_t* base = nullptr;
    int moves = 0;
    for (uint32_t i = 0; i < 4u << 20; ++i) {
        const uint8_t byte = static_cast<uint8_t>(i);
        ASSERT_EQ(stream.Write(&byte, 1, nullptr), S_OK);
        // The first commit counts as a move too, because base starts as null.
        if (stream.GetBuffer() != base) {
            ++moves;
            base = stream.GetBuffer();
        }
    }
    // Doubling from 4096 bytes to 4 MiB takes ten steps, eleven with the first commit. Moving at
    // each new 4096-byte page would come to about a thousand.
    EXPECT_LE(moves, 12);
    EXPECT_EQ(stream.GetSize(), 4u << 20);
    // The last index, 4194303, has the low byte 0xFF. Together with the byte at 12345 this shows
    // that data written before and after the moves is in place.
    EXPECT_EQ(stream.GetBuffer()[(4u << 20) - 1], 0xFF);
    EXPECT_EQ(stream.GetBuffer()[12345], static_cast<uint8_t>(12345));
}

TEST(xMemoryStream, ReferencesInterfacesAndStat) {
    // Allocated with new because the last Release deletes the object.
    auto* stream = new xMemoryStream(10000, 4096);
    // A non-null start value shows that a refused interface clears the pointer.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(stream->QueryInterface(InterfaceId::SequentialStream, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(stream->QueryInterface(InterfaceId::Stream, &out), S_OK);
    EXPECT_EQ(out, stream);
    EXPECT_EQ(stream->QueryInterface(InterfaceId::Unknown, &out), S_OK);
    // The count starts at 0, the two successful queries bring it to 2 and this call to 3; the
    // refused query added nothing. Three releases must therefore follow.
    EXPECT_EQ(stream->AddRef(), 3u);
    ASSERT_EQ(stream->Write("abc", 3, nullptr), S_OK);

    StreamStat stat;
    ASSERT_EQ(stream->Stat(&stat, 0), S_OK);
    EXPECT_EQ(stat.type, STGTY_STREAM);
    EXPECT_EQ(stat.size, 3u);
    EXPECT_EQ(stat.mode, STGM_SIMPLE);
    EXPECT_EQ(stat.classId, InterfaceId::Stream);
    EXPECT_GT(stat.modified.ticks, 0u);
    EXPECT_EQ(stat.created.ticks, stat.modified.ticks);

    EXPECT_EQ(stream->Release(), 2u);
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(stream->Release(), 0u);  // deleted: the sanitizer sees a leak otherwise
}

TEST(xMemoryStream, LoadsAndSavesFiles) {
    const std::string folder = testsupport::HomeRoot() + "/";
    std::string content(5000, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values, zero included, before it
    // repeats, so text handling or a shifted block would show.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    testsupport::WriteFile(folder + "in.bin", content);
    testsupport::WriteFile(folder + "empty.bin", "");

    xMemoryStream stream;
    ASSERT_TRUE(stream.LoadFromFile(Wide(folder + "in.bin")));
    EXPECT_EQ(stream.GetSize(), 5000u);
    // Loading leaves the position at the start, ready for reading.
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_EQ(Bytes(stream), content);
    ASSERT_TRUE(stream.SaveToFile(Wide(folder + "out.bin")));
    EXPECT_EQ(testsupport::ReadFile(folder + "out.bin"), content);

    xMemoryStream other;
    // An empty file counts as a failed load, just like a missing file or a folder.
    EXPECT_FALSE(other.LoadFromFile(Wide(folder + "empty.bin")));
    EXPECT_FALSE(other.LoadFromFile(Wide(folder + "missing.bin")));
    EXPECT_FALSE(other.LoadFromFile(Wide(folder)));
    // Saving does not create missing folders.
    EXPECT_FALSE(stream.SaveToFile(Wide(folder + "no-folder/out.bin")));
}

TEST(xMemoryStream, ASaveThatCannotWriteEveryByteFailsAndKeepsTheOldFile) {
    const std::string path = testsupport::HomeRoot() + "/limited.bin";
    testsupport::WriteFile(path, "old content");
    xMemoryStream stream;
    const std::vector<uint8_t> data(64 * 1024, 'n');
    ASSERT_EQ(stream.Write(data.data(), static_cast<uint32_t>(data.size()), nullptr), S_OK);

    // The size limit is set in a child process, as it would otherwise apply to the files of all
    // later tests; a lowered hard limit cannot be raised again without privileges.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
        signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes is far below the 64 KiB to be saved, so the write must stop part way.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Exit code 0 means that the save failed as expected. _exit skips the exit handlers and
        // buffered output inherited from the parent, which would otherwise run or appear twice.
        _exit(stream.SaveToFile(Wide(path)) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to judge, so it fails the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    // The old content must be intact, so a save may not truncate or overwrite the target before
    // all the new bytes are written.
    EXPECT_EQ(testsupport::ReadFile(path), "old content");
}

}  // namespace
