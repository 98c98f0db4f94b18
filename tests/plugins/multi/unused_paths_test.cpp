// The routines nothing in the module calls yet: the watermark check of one
// frame, the event logs' day reading and their factory, and the crypto
// context of the AVI reader with its watermark key and user.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/folders.h"
#include "plugins/multi/file_avi.h"
#include "plugins/multi/file_wav.h"
#include "plugins/multi/tarvik_logs.h"
#include "tests/fixtures/multi_recordings/event_log_builder.h"
#include "tests/plugins/multi/multi_test_support.h"

namespace multitest {
namespace {

// The last four bytes carry "QEL" plus the length before them.
std::vector<uint8_t> Marked(size_t length, char tagEnd = 'L') {
    std::vector<uint8_t> frame(length, 0x11);
    // For a 64-byte frame the value is 0x074C4551 plus 60, which is 0x074C458D. The length is
    // added to the tag, not stored beside it, so a check has to subtract it before it can compare
    // the letters.
    const uint32_t value = (static_cast<uint32_t>('Q') | 'E' << 8 | static_cast<uint32_t>(tagEnd) << 16 | 7u << 24) +
                           static_cast<uint32_t>(length - 4);
    // The mark is copied in the host's byte order. On a little-endian machine the length changes
    // the first of the four bytes, and the next ones too if the sum carries.
    memcpy(frame.data() + length - 4, &value, 4);
    return frame;
}

// Each row breaks one condition of the mark: the third letter, the tag as a whole, or the room for
// four bytes. The result is compared as the numbers 1 and 0, as the method returns an int.
TEST(UnusedPathsTest, AWaterMarkFrameIsTheOneWithTheModulesTag) {
    const struct {
        const char* what;
        std::vector<uint8_t> frame;
        int marked;
    } cases[] = {
        {"marked", Marked(64), 1},
        {"another tag", Marked(64, 'X'), 0},
        {"plain", std::vector<uint8_t>(64, 0x11), 0},
        {"shorter than the mark", std::vector<uint8_t>(3, 0), 0},
    };
    CFileWav reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reader.IsWaterMarkFrame(c.frame.data(), static_cast<uint32_t>(c.frame.size())), c.marked);
    }
    // The length of 8 would have room for a mark, so it is the null pointer alone that must give 0
    // here.
    EXPECT_EQ(reader.IsWaterMarkFrame(nullptr, 8), 0);
}

// Collect ignores its user pointer, so the events reach the test through this global. It has to
// point at a live vector before a ReadDay call that may deliver events.
std::vector<std::pair<uint32_t, uint32_t>>* g_events = nullptr;

void Collect(const ZIDERO_EVENT_INFO* event, void*) { g_events->emplace_back(event->eventClass, event->code); }

// The factory picks a log type from the file name alone. The logs it makes then read one day from
// a path given separately and hand the events to the callback passed at creation.
TEST(UnusedPathsTest, EventLogsByDayAndByName) {
    const std::string folder = FreshFolder("log_days");
    multifixture::TarvikRecord first, second;
    first.value = 1;  // bit 0: 1017
    second.time.day = 6;
    second.value = 2;  // bit 1: 1018
    const std::vector<uint8_t> tarvik = multifixture::TarvikLogBytes({first, second});
    WriteBytes(folder + "tarvik.log", tarvik);
    WriteBytes(folder + "Alarm_1.bin", multifixture::AlarmLogBytes({{{}, 0x10001}}));

    std::vector<std::pair<uint32_t, uint32_t>> events;
    // Set before any log is read, because Collect dereferences the pointer without a check.
    g_events = &events;
    const struct {
        const char* name;
        bool made;
    } names[] = {{"tarvik.log", true}, {"Alarm_1.bin", true}, {"operate_9.bin", true},
                 {"TARVIK.LOG", false}, {"Alarm_1.txt", false}, {"other.bin", false}};
    // The names are matched with regard to case and extension: "tarvik.log" is made and
    // "TARVIK.LOG" is not. CreateLog gives null for a name it does not know.
    for (const auto& n : names) EXPECT_EQ(CTarvikLogFactory::CreateLog(n.name) != nullptr, n.made) << n.name;

    auto fenwa = CTarvikLogFactory::CreateLog("tarvik.log", Collect, nullptr);
    EXPECT_EQ(fenwa->ReadDay((folder + "tarvik.log").c_str(), 2016, 3, 6), 0);
    // Only the second record was moved to day 6, so its bit 1 arrives as code 1018 with class 2,
    // while the first record's 1017 must be left out.
    EXPECT_EQ(events, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 1018}}));
    // A file that does not exist gives the same 0 as one that was read, so a caller cannot tell
    // the two apart by the result.
    EXPECT_EQ(fenwa->ReadDay((folder + "missing.log").c_str(), 2016, 3, 6), 0);
    events.clear();
    auto skelt = CTarvikLogFactory::CreateLog("Alarm_1.bin", Collect, nullptr);
    EXPECT_EQ(skelt->ReadDay((folder + "Alarm_1.bin").c_str(), 2016, 3, 5), 0);
    EXPECT_TRUE(events.empty());
    // The vector is local to this test, so the global must not keep pointing at it afterwards.
    g_events = nullptr;
}

// Each failing row spoils one condition and leaves the others good. The last row uses the longest
// texts that fit, 15 and 31 characters, while 16 and 32 are refused in the rows above it.
TEST(UnusedPathsTest, AWaterMarkNeedsTheLibraryItsKeyFileAndAGoodContext) {
    const core::DynamicLibrary crypto = core::DynamicLibrary::Open(FAKE_KRO_CRYPTO);
    ASSERT_TRUE(crypto.IsOpen()) << crypto.Error();
    const core::DynamicLibrary closed;
    const std::string program = FreshFolder("crypto_program");
    const struct {
        const char* name;
        const core::DynamicLibrary* library;
        bool keyFile;
        const char* first;
        const char* second;
        bool watermark;
    } cases[] = {
        {"no crypto library", nullptr, true, "key", "driver", false},
        {"library not open", &closed, true, "key", "driver", false},
        {"no key file", &crypto, false, "key", "driver", false},
        {"context refused", &crypto, true, "damaged", "driver", false},
        {"key text too long", &crypto, true, "0123456789abcdef", "driver", false},
        {"user text too long", &crypto, true, "key", "0123456789abcdef0123456789abcdef", false},
        {"a test context", &crypto, true, "0123456789abcde", "0123456789abcdef0123456789abcde", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one folder, so the file has to be removed for the row without it; an
        // earlier row has already written it.
        if (c.keyFile)
            WriteBytes(program + "pr.dat", {1, 2, 3});
        else
            std::remove((program + "pr.dat").c_str());
        CFileAvi reader(c.library, 2);  // its AVI library from the real program folder
        char key[64];
        char user[64];
        // The filler shows how far GetWaterMarkKeyUser writes: 16 and 32 bytes on success, nothing
        // at all without a context.
        memset(key, '#', sizeof key);
        memset(user, '#', sizeof user);
        EXPECT_EQ(reader.HasWaterMark(), 0) << "before any context";
        // Switched only after the reader is constructed, since the constructor needs the real
        // program folder, while LoadCryptoContext has to find pr.dat in the test's own.
        core::SetProgramFolderForTesting(program);
        EXPECT_EQ(reader.LoadCryptoContext(c.first, c.second) != nullptr, c.watermark);
        EXPECT_EQ(reader.HasWaterMark(), c.watermark ? 1 : 0);
        reader.GetWaterMarkKeyUser(key, user);
        if (c.watermark) {
            EXPECT_STREQ(key, c.first);
            EXPECT_STREQ(user, c.second);
            EXPECT_EQ(key[16], '#') << "the key is 16 bytes";
            EXPECT_EQ(user[32], '#') << "the user is 32 bytes";
            // A later load that fails drops the context, and with it the mark.
            EXPECT_EQ(reader.LoadCryptoContext("damaged", "driver"), nullptr);
            EXPECT_EQ(reader.HasWaterMark(), 0);
        } else {
            EXPECT_EQ(std::string(key, sizeof key), std::string(sizeof key, '#'));
            EXPECT_EQ(std::string(user, sizeof user), std::string(sizeof user, '#'));
        }
        // Undone at the end of each row, so that the next reader is again constructed with the
        // real folder.
        core::SetProgramFolderForTesting("");
    }
}

}  // namespace
}  // namespace multitest
