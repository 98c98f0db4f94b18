// The routines nothing in the module calls yet: the watermark check of one
// frame, the event logs' day reading and their factory, and the crypto
// context of the AVI reader without the crypto library.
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
    const uint32_t value = (static_cast<uint32_t>('Q') | 'E' << 8 | static_cast<uint32_t>(tagEnd) << 16 | 7u << 24) +
                           static_cast<uint32_t>(length - 4);
    memcpy(frame.data() + length - 4, &value, 4);
    return frame;
}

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
    EXPECT_EQ(reader.IsWaterMarkFrame(nullptr, 8), 0);
}

std::vector<std::pair<uint32_t, uint32_t>>* g_events = nullptr;

void Collect(const ZIDERO_EVENT_INFO* event, void*) { g_events->emplace_back(event->eventClass, event->code); }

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
    g_events = &events;
    const struct {
        const char* name;
        bool made;
    } names[] = {{"tarvik.log", true}, {"Alarm_1.bin", true}, {"operate_9.bin", true},
                 {"TARVIK.LOG", false}, {"Alarm_1.txt", false}, {"other.bin", false}};
    for (const auto& n : names) EXPECT_EQ(CTarvikLogFactory::CreateLog(n.name) != nullptr, n.made) << n.name;

    auto fenwa = CTarvikLogFactory::CreateLog("tarvik.log", Collect, nullptr);
    EXPECT_EQ(fenwa->ReadDay((folder + "tarvik.log").c_str(), 2016, 3, 6), 0);
    EXPECT_EQ(events, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 1018}}));
    EXPECT_EQ(fenwa->ReadDay((folder + "missing.log").c_str(), 2016, 3, 6), 0);
    events.clear();
    auto skelt = CTarvikLogFactory::CreateLog("Alarm_1.bin", Collect, nullptr);
    EXPECT_EQ(skelt->ReadDay((folder + "Alarm_1.bin").c_str(), 2016, 3, 5), 0);
    EXPECT_TRUE(events.empty());
    g_events = nullptr;
}

TEST(UnusedPathsTest, TheCryptoContextNeedsTheLibraryItsKeyFileAndAGoodContext) {
    const core::DynamicLibrary crypto = core::DynamicLibrary::Open(FAKE_KRO_CRYPTO);
    ASSERT_TRUE(crypto.IsOpen()) << crypto.Error();
    const core::DynamicLibrary closed;
    CFileAvi reader(&crypto, 2);
    CFileAvi withoutLibrary(&closed, 2);
    CFileAvi withoutAny(nullptr, 1);
    const std::string program = FreshFolder("crypto_program");
    core::SetProgramFolderForTesting(program);
    EXPECT_EQ(reader.LoadCryptoContext("first", "second"), nullptr) << "no key file";
    WriteBytes(program + "pr.dat", {1, 2, 3});
    EXPECT_NE(reader.LoadCryptoContext("first", "second"), nullptr);
    EXPECT_EQ(reader.LoadCryptoContext("damaged", "second"), nullptr);
    EXPECT_EQ(withoutLibrary.LoadCryptoContext("first", "second"), nullptr);
    EXPECT_EQ(withoutAny.LoadCryptoContext("first", "second"), nullptr);
    core::SetProgramFolderForTesting("");
    EXPECT_EQ(reader.HasWaterMark(), 0);
}

}  // namespace
}  // namespace multitest
