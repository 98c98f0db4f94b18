// The engine over the real avsrc_multi module, linked into the test folder
// when it is built: a Windows module name from the log page reaches it, and
// it claims the recorders' .264 files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "outside/zentho/include/avplay.h"
#include "platform/core/dynamic_library.h"
#include "tests/fixtures/multi_recordings/event_log_builder.h"
#include "tests/fixtures/multi_recordings/recorder_asf_builder.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

using enginetest::Collected;

class MultiModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::Exists(enginetest::ModuleFolder() + "avsrc_multi.so"))
            GTEST_SKIP() << "avsrc_multi.so is not built";
        folder_ = testsupport::HomeRoot() + "/multi/";
        testsupport::RemoveTree(folder_);
        ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
        ASSERT_EQ(AVPLAY_Initialize(), 0);
        initialized_ = true;
    }
    void TearDown() override {
        if (initialized_) AVPLAY_UnInitialize();
    }

    std::string folder_;
    bool initialized_ = false;
};

// The events the module itself reports for the folder, through its export.
std::vector<std::string> EventsOfTheModule(const std::string& folder) {
    core::DynamicLibrary module = core::DynamicLibrary::Open(enginetest::ModuleFolder() + "avsrc_multi.so");
    auto searchEvent = reinterpret_cast<int (*)(const char*, void*, ZIDERO_EVENT_CALLBACK)>(
        module.Symbol("ZIDERO_SearchEvent"));
    Collected found;
    if (searchEvent) searchEvent(folder.c_str(), &found, enginetest::CollectEvent);
    return found.events;
}

TEST_F(MultiModuleTest, TheLogPageNameReachesTheRecorderLogs) {
    multifixture::TarvikRecord operation;
    operation.kind = 10001;
    operation.value = 1;
    multifixture::TarvikRecord alarm;
    alarm.time.minute = 20;
    alarm.kind = 10002;
    alarm.value = 0x9;
    const std::vector<uint8_t> log = multifixture::TarvikLogBytes({operation, alarm});
    testsupport::WriteFile(folder_ + "tarvik.log", std::string(log.begin(), log.end()));
    const std::vector<std::string> expected = EventsOfTheModule(folder_);
    ASSERT_GE(expected.size(), 2u);

    PlayOpenParam param{};
    strcpy(param.moduleName, "avsrc_multi.dll");
    Collected found;
    EXPECT_EQ(AVPLAY_SearchEvent(folder_.c_str(), &param, &found, enginetest::CollectEvent), 0);
    EXPECT_EQ(found.events, expected);
}

// A recorder .264 of three tiny pictures, protected with `key` when given.
std::string WriteRecorderFile(const std::string& folder, const std::optional<std::string>& key = std::nullopt) {
    multifixture::RecorderHeaderSpec header;
    header.key = key;
    multifixture::RecorderAsfBuilder builder;
    builder.Header(header);
    const std::vector<uint8_t> keyFrame = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21, 0xA0};
    const std::vector<uint8_t> frame = {0, 0, 0, 1, 0x41, 0x9A, 0x02, 0x11};
    builder.Video(0, keyFrame, true).Video(40, frame, false).Video(80, frame, false);
    const std::string path = folder + "H20160305-101500P1N110.264";
    std::string error;
    EXPECT_TRUE(builder.Write(path, &error)) << error;
    return path;
}

// AVPLAY_CheckFile with `keys`, checking them; the claiming module in `param`.
int CheckWithKeys(const std::string& path, const std::vector<std::string>& keys, PlayOpenParam& param,
                  ZIDERO_TERMINAL_INFO& terminal) {
    std::vector<std::array<char, sizeof(ZIDERO_KEY)>> entries(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) std::strncpy(entries[i].data(), keys[i].c_str(), sizeof(ZIDERO_KEY) - 1);
    ZIDERO_IO_NAME ioNames{};
    param = PlayOpenParam{};
    return AVPLAY_CheckFile(path.c_str(), reinterpret_cast<const ZIDERO_KEY*>(entries.data()),
                            static_cast<int>(entries.size()), 1, &param, &terminal, &ioNames);
}

TEST_F(MultiModuleTest, ItsRecordingsAreClaimedByIt) {
    const std::string path = WriteRecorderFile(folder_);
    PlayOpenParam param{};
    ZIDERO_TERMINAL_INFO terminal{};
    EXPECT_EQ(CheckWithKeys(path, {}, param, terminal), 0);
    EXPECT_STREQ(param.moduleName, "avsrc_multi.so");
    EXPECT_STREQ(terminal.texts[0], "DEVICE-1");
}

// avsrc_rec, ranked after avsrc_multi, claims the same names and reads the
// file without its key; its 0 must not hide avsrc_multi's 2, or no prompt
// ever asks for the key and no slot is found.
TEST_F(MultiModuleTest, AProtectedRecordingStaysWithTheModuleThatReadsItsKey) {
    if (!testsupport::Exists(enginetest::ModuleFolder() + "avsrc_rec.so")) GTEST_SKIP() << "avsrc_rec.so is not built";
    const std::string path = WriteRecorderFile(folder_, "secret");
    PlayOpenParam param{};
    ZIDERO_TERMINAL_INFO terminal{};
    EXPECT_EQ(CheckWithKeys(path, {}, param, terminal), 2);
    EXPECT_STREQ(param.moduleName, "avsrc_multi.so");

    ASSERT_EQ(CheckWithKeys(path, {"secret"}, param, terminal), 0);
    EXPECT_STREQ(param.moduleName, "avsrc_multi.so");
    Collected found;
    EXPECT_EQ(AVPLAY_SearchMatchFile(path.c_str(), &param, &found, enginetest::CollectGroup), 0);
    EXPECT_EQ(found.groups.size(), 1u);
}

}  // namespace
