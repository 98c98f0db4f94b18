// A FIFO under a recording's name, in every family, through the engine and
// the real modules: the check and the open come back at once with a failure
// instead of waiting for a writer that never comes. Each call runs under a
// watchdog, so a regression fails the test instead of hanging it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "outside/zentho/include/avplay.h"
#include "plugins/disk/disk_names.h"
#include "tests/fixtures/h264_recordings/h264_record_builder.h"
#include "tests/fixtures/rec_recordings/record_file_builder.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/plugins/disk/disk_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/wait_until.h"

namespace {

class FifoNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(AVPLAY_Initialize(), 0);
        initialized_ = true;
    }
    void TearDown() override {
        if (initialized_) AVPLAY_UnInitialize();
    }
    bool initialized_ = false;
};

PlayOpenParam Naming(const std::string& module) {
    PlayOpenParam param{};
    std::strncpy(param.moduleName, module.c_str(), sizeof param.moduleName - 1);
    return param;
}

// The engine's check of `path` under the watchdog.
std::optional<int> CheckUnderWatchdog(const std::string& path) {
    return testsupport::ReturnsUnderWatchdog([path] {
        PlayOpenParam param{};
        ZIDERO_TERMINAL_INFO terminal{};
        ZIDERO_IO_NAME ioNames{};
        return AVPLAY_CheckFile(path.c_str(), nullptr, 0, 1, &param, &terminal, &ioNames);
    });
}

// A first-frame open (readers only) of `path` through `module`.
std::optional<int> OpenUnderWatchdog(const std::string& module, const std::string& path) {
    return testsupport::ReturnsUnderWatchdog([module, path] {
        const PlayOpenParam param = Naming(module);
        char paths[16][260] = {};
        std::strncpy(paths[0], path.c_str(), sizeof paths[0] - 1);
        int channels[16] = {};
        AvView views[16] = {};
        int handle = 0;
        const int status = AVPLAY_OpenFile(&param, paths, channels, views, 1, nullptr, 0, 1, &handle);
        if (status == 0) AVPLAY_CloseFile(handle);
        return status;
    });
}

void MakeFifo(const std::string& path) {
    unlink(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

TEST_F(FifoNamesTest, AFifoUnderEachFamilysNameIsRefusedAtOnce) {
    struct Family {
        const char* module;
        std::string name;
    };
    const std::vector<Family> families = {
        {"avsrc_multi.so", "H20160305-101500P1N110.264"},
        {"avsrc_multi.so", "H20160305-101500P1N110.avi"},
        {"avsrc_multi.so", "H20160305-101500P1N110.wav"},
        {"avsrc_rec.so", recfixture::RecordName('F', 10, 15, 0, 0, 0, '0', ".asf")},
        {"avsrc_krv.so", "H20240115-101500N0000F.krv"},
        {"avsrc_h264.so", h264fixtures::H264Name('1', "101500")},
    };
    const std::string folder = testsupport::HomeRoot() + "/fifo_names/";
    std::filesystem::create_directories(folder);
    for (const Family& family : families) {
        SCOPED_TRACE(family.name);
        if (!testsupport::Exists(enginetest::ModuleFolder() + family.module)) continue;
        const std::string path = folder + family.name;
        MakeFifo(path);
        PlayOpenParam claimed{};
        ASSERT_EQ(AVPLAY_CheckFileName(path.c_str(), &claimed), 0) << "no module claims the name";
        EXPECT_EQ(CheckUnderWatchdog(path), std::optional<int>(1));
        EXPECT_EQ(OpenUnderWatchdog(family.module, path), std::optional<int>(1));
    }
}

// The disk family reads an index and data files of its own naming: a FIFO
// in place of a slot's data file fails the open, FIFOs in place of the
// disks' indexes leave the set unrecognised.
TEST_F(FifoNamesTest, AFifoInPlaceOfADiskSetsFilesIsRefusedAtOnce) {
    if (!testsupport::Exists(enginetest::ModuleFolder() + "avsrc_disk.so")) GTEST_SKIP() << "avsrc_disk.so is not built";
    const std::string root = disktest::BuildDiskSet("fifo_disk", {{.channel = 0, .end = disktest::kTen + 2}});
    const std::string disk = root + testsupport::TarvikFolderName(0);
    for (const auto& entry : std::filesystem::directory_iterator(disk))
        if (entry.path().filename() != "reclog.bin") MakeFifo(entry.path().string());
    const std::string slot = *BuildDiskName(root, disktest::kTen, 0, false, kDiskRecordType);
    EXPECT_EQ(OpenUnderWatchdog("avsrc_disk.so", slot), std::optional<int>(1));

    // A set of its own: the module keeps the sets it has read.
    const std::string indexRoot = disktest::BuildDiskSet("fifo_disk_index", {{.channel = 0, .end = disktest::kTen + 2}});
    for (unsigned each = 0; each < 4; ++each)
        MakeFifo(indexRoot + testsupport::TarvikFolderName(each) + "/reclog.bin");
    const std::optional<int> checked = testsupport::ReturnsUnderWatchdog([indexRoot] {
        PlayOpenParam param = Naming("avsrc_disk.so");
        return AVPLAY_CheckFolder(indexRoot.c_str(), nullptr, 0, 0, &param, nullptr, nullptr);
    });
    ASSERT_TRUE(checked.has_value());
    EXPECT_NE(*checked, 0);
}

}  // namespace
