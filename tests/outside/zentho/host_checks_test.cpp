// Checks and searches over hosts of their own: the emulated check of a module
// without ZIDERO_CheckFile, the first claim in priority order, and a module
// that throws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "outside/zentho/host/module_checks.h"
#include "outside/zentho/host/module_host.h"
#include "outside/zentho/host/module_searches.h"
#include "outside/zentho/host/play_open_param.h"
#include "tests/outside/zentho/engine_test_support.h"

namespace {

using enginetest::LinkFolder;

using enginetest::kKeys;
using enginetest::Naming;

class HostChecksTest : public ::testing::Test {
protected:
    // Runs before each test and rebuilds the whole tree, so a test can't see files another one
    // left there.
    void SetUp() override { recordings_ = enginetest::WriteRecordings(); }
    enginetest::Recordings recordings_;
};

// The same answers from a module's own check and from the engine's emulation
// over the nineteen exports.
TEST_F(HostChecksTest, EmulatedCheckAnswersAsTheModulesOwn) {
    for (const char* module : {"avsrc_test.so", "avsrc_test_basic.so"}) {
        SCOPED_TRACE(module);
        zentho::ModuleHost host(LinkFolder("host-one", {module}));
        // With a single module in the host, each answer below can only come from that module.
        ASSERT_EQ(host.InPriorityOrder().size(), 1u);
        // Makes sure the loop covers both paths: only avsrc_test_basic.so may lack the export, and
        // it is the one that needs the emulation.
        ASSERT_EQ(host.InPriorityOrder()[0]->api.ZIDERO_CheckFile == nullptr,
                  std::string(module) == "avsrc_test_basic.so");

        PlayOpenParam param{};
        ZIDERO_TERMINAL_INFO terminal{};
        ZIDERO_IO_NAME ioNames{};
        const char* file = recordings_.protectedFile.c_str();
        // With key checking on and no keys given, the locked file answers 2. The module is named
        // all the same, but the device texts stay empty.
        EXPECT_EQ(zentho::CheckFile(host, file, nullptr, 0, 1, param, &terminal, &ioNames), 2);
        EXPECT_EQ(zentho::ModuleNameOf(param), module);
        EXPECT_STREQ(terminal.texts[2], "");

        // Clears the name from the check before, so the next one has to write it again.
        param = PlayOpenParam{};
        // The right key comes second, so the check must go on after "wrong" fails. The device
        // texts and input names are filled in only now.
        EXPECT_EQ(zentho::CheckFile(host, file, kKeys, 2, 1, param, &terminal, &ioNames), 0);
        EXPECT_EQ(zentho::ModuleNameOf(param), module);
        EXPECT_STREQ(terminal.texts[0], "device");
        EXPECT_STREQ(terminal.texts[2], "vehicle");
        EXPECT_EQ(ioNames.count, 2u);
        EXPECT_STREQ(ioNames.names[1], "brake");

        // Without checking keys the protected file opens.
        EXPECT_EQ(zentho::CheckFile(host, file, nullptr, 0, 0, param, nullptr, nullptr), 0);

        // Starts from a name that no module has. When no module claims the file, the answer is 1
        // and the caller's parameters must stay as they were, byte for byte.
        const PlayOpenParam given = Naming("as given");
        param = given;
        EXPECT_EQ(zentho::CheckFile(host, "/nowhere/T20160305-100000-00N.tst", nullptr, 0, 1, param, &terminal,
                                    &ioNames),
                  1);
        EXPECT_EQ(memcmp(&param, &given, sizeof param), 0);
    }
}

// Both the order of the links and the name passed in favour avsrc_test2.so, yet avsrc_test.so must
// win: neither the order of creation nor a name already in the parameters decides the claim. File
// name, file and folder checks have to agree on this.
TEST_F(HostChecksTest, TheFirstModuleInPriorityOrderClaimsAFileBothRead) {
    zentho::ModuleHost host(LinkFolder("host-two", {"avsrc_test2.so", "avsrc_test.so"}));
    PlayOpenParam param = Naming("avsrc_test2.so");
    EXPECT_EQ(zentho::CheckFileName(host, recordings_.goodFile.c_str(), param), 0);
    EXPECT_EQ(zentho::ModuleNameOf(param), "avsrc_test.so");
    param = PlayOpenParam{};
    EXPECT_EQ(zentho::CheckFile(host, recordings_.goodFile.c_str(), nullptr, 0, 1, param, nullptr, nullptr), 0);
    EXPECT_EQ(zentho::ModuleNameOf(param), "avsrc_test.so");
    param = PlayOpenParam{};
    EXPECT_EQ(zentho::CheckFolder(host, recordings_.day1.c_str(), nullptr, 0, 0, param, nullptr, nullptr), 0);
    EXPECT_EQ(zentho::ModuleNameOf(param), "avsrc_test.so");
    // The engine writes the file name and zeros after it.
    for (size_t i = strlen(param.moduleName); i < sizeof param.moduleName; ++i) EXPECT_EQ(param.moduleName[i], 0);
    for (const uint8_t byte : param.reserved) EXPECT_EQ(byte, 0);
}

TEST_F(HostChecksTest, AThrowingModuleCountsAsFailureAndStaysUsable) {
    zentho::ModuleHost host(LinkFolder("host-throwing", {"avsrc_test_throwing.so"}));
    const std::string logged = "avsrc_test_throwing.so ZIDERO_FEOpenFile threw: the file asks its open to throw";
    // Other tests may have logged the same line, so only the difference counts. Exactly one more
    // line means that the failing open was tried and logged once.
    const int before = enginetest::CountLogLines("", logged);
    PlayOpenParam param{};
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    EXPECT_EQ(zentho::CheckFile(host, recordings_.throwingFile.c_str(), nullptr, 0, 1, param, &terminal, &ioNames), 1);
    // A failed check leaves the name empty, so a caller can't take the throwing module for the
    // file's owner.
    EXPECT_EQ(zentho::ModuleNameOf(param), "");
    EXPECT_EQ(enginetest::CountLogLines("", logged), before + 1);

    // The same host must read a good file right after the exception, without being built again.
    EXPECT_EQ(zentho::CheckFile(host, recordings_.goodFile.c_str(), nullptr, 0, 1, param, &terminal, &ioNames), 0);
    EXPECT_EQ(zentho::ModuleNameOf(param), "avsrc_test_throwing.so");
}

TEST_F(HostChecksTest, AModuleWithoutTheMatchSearchAnswersOneWithoutCallback) {
    zentho::ModuleHost host(LinkFolder("host-basic", {"avsrc_test.so", "avsrc_test_basic.so"}));
    enginetest::Collected found;
    // The parameters name the module with .dll although the file ends in .so; the host matches
    // them by stem. Answer 1 has to come without a callback, which the empty groups show before
    // the next search adds to the same object.
    EXPECT_EQ(zentho::SearchMatchFile(host, recordings_.goodFile.c_str(), Naming("avsrc_test_basic.dll"), &found,
                                      enginetest::CollectGroup),
              1);
    EXPECT_TRUE(found.groups.empty());
    EXPECT_EQ(zentho::SearchMatchFile(host, recordings_.goodFile.c_str(), Naming("avsrc_test.dll"), &found,
                                      enginetest::CollectGroup),
              0);
    // The file passed in is channel 1 alone, but the match search reports its whole group, so
    // channel 0 of the same start appears too.
    EXPECT_EQ(found.groups, (std::vector<enginetest::FoundGroup>{{"10:00:00", {0, 1}}}));
}

}  // namespace
