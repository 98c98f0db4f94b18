// The C interface over the test program's folder: discovery, stems, checks,
// searches, reference counting and the calls of later parts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "outside/zentho/include/avplay.h"
#include "tests/outside/zentho/engine_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

using enginetest::Collected;
using enginetest::CollectEvent;
using enginetest::CollectGroup;
using enginetest::CountLogLines;
using enginetest::FoundGroup;

using enginetest::kKeys;
using enginetest::Naming;

// The C interface is driven from outside and judged by its return values, the records its
// callbacks collect, the module names it fills in and the change in log-line counts. In these
// tests 0 is success, 1 is a refusal or no module to answer, and 2 is a protected recording whose
// keys are missing or incomplete. Fixture tests hold one engine reference for their whole run; the
// others call AVPLAY_Initialize themselves or do without it. The path built here, which needs
// TMPDIR to be set, is that of a marker file whose absence shows that a library was not loaded.
std::string MarkerOf(const char* library) { return std::string(getenv("TMPDIR")) + "/" + library + ".loaded"; }

// Gives each test freshly written recordings and exactly one engine reference, so a test body that
// adds a reference has to release it too.
class EngineApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        recordings_ = enginetest::WriteRecordings();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against an
        // engine that did not start.
        ASSERT_EQ(AVPLAY_Initialize(), 0);
    }
    // Also runs when SetUp failed; a call without a matching AVPLAY_Initialize returns 0 and does
    // nothing, as EngineLifetimeTest shows.
    void TearDown() override { AVPLAY_UnInitialize(); }

    enginetest::Recordings recordings_;
};

// Asks for modules by name and tells a loaded one by its answer: 0 with the groups of day one,
// against 1 with no callback at all.
TEST_F(EngineApiTest, ModulesAreLoadedFromTheProgramFolderOnly) {
    // Loaded: the two test modules and the variants with every required export.
    for (const char* name : {"avsrc_test.dll", "avsrc_test2.dll", "avsrc_test_basic.dll", "avsrc_test_throwing.dll"}) {
        Collected found;
        const PlayOpenParam param = Naming(name);
        EXPECT_EQ(AVPLAY_SearchFile(recordings_.day1.c_str(), &param, &found, CollectGroup), 0) << name;
        EXPECT_EQ(found.groups, enginetest::Day1Groups()) << name;
    }

    // Skipped, or never a module: nothing answers for them.
    std::filesystem::create_directories(testsupport::HomeRoot() + "/working");
    const std::string evil = testsupport::HomeRoot() + "/working/avsrc_evil.so";
    // Overwrites, because a copy left by an earlier run would otherwise make this call fail.
    std::filesystem::copy_file(ZENTHO_EVIL_MODULE, evil, std::filesystem::copy_options::overwrite_existing);
    // The working directory belongs to the whole process, so it is kept here and put back before
    // the test ends.
    const std::string previous = std::filesystem::current_path();
    // From here on avsrc_evil.so lies in the current directory, where a search by bare name would
    // find it if that directory counted.
    ASSERT_EQ(chdir((testsupport::HomeRoot() + "/working").c_str()), 0);
    // The list mixes a module lacking a required export, a junk file, a library whose name lacks
    // the avsrc_ start, and the copied module named both by full path and by bare name.
    for (const std::string& name : {std::string("avsrc_test_noread.so"), std::string("avsrc_junk.so"),
                                    std::string("other.so"), evil, std::string("avsrc_evil.so")}) {
        Collected found;
        const PlayOpenParam param = Naming(name);
        EXPECT_EQ(AVPLAY_SearchFile(recordings_.day1.c_str(), &param, &found, CollectGroup), 1) << name;
        EXPECT_EQ(AVPLAY_SearchEvent(recordings_.day1.c_str(), &param, &found, CollectEvent), 1) << name;
        EXPECT_TRUE(found.groups.empty() && found.events.empty()) << name;
    }
    ASSERT_EQ(chdir(previous.c_str()), 0);
    // A result of 1 would look the same for a library that was opened and then turned away; the
    // missing markers show that these two were never loaded.
    EXPECT_FALSE(testsupport::Exists(MarkerOf("other")));
    EXPECT_FALSE(testsupport::Exists(MarkerOf("avsrc_evil")));
}

// Does without the fixture, whose SetUp would already have written the lines before the first
// count.
TEST(EngineDiscoveryTest, InitializeLogsEachSkippedFileOnce) {
    const std::string noRead = "module avsrc_test_noread.so skipped: ZIDERO_FEReadFrame missing";
    const std::string junk = "module avsrc_junk.so skipped";
    // The log may hold lines from earlier tests, so the count before is taken and just the
    // increase is checked.
    const int noReadBefore = CountLogLines("", noRead);
    const int junkBefore = CountLogLines("", junk);
    ASSERT_EQ(AVPLAY_Initialize(), 0);
    EXPECT_EQ(CountLogLines("", noRead), noReadBefore + 1);
    EXPECT_EQ(CountLogLines("", junk), junkBefore + 1);
    EXPECT_EQ(AVPLAY_UnInitialize(), 0);
}

// Folder, lib prefix, extension and letter case are all ignored when a name is matched:
// C:\rec\avsrc_test.dll, libavsrc_test.so and AVSRC_TEST reach the same module. An empty name or
// an unknown stem gets 1.
TEST_F(EngineApiTest, BlockNamesResolveByStem) {
    const struct {
        const char* name;
        int result;
    } cases[] = {
        {"avsrc_test.dll", 0},     {"libavsrc_test.so", 0}, {"AVSRC_TEST", 0}, {"C:\\rec\\avsrc_test.dll", 0},
        {"avsrc_test", 0},         {"avsrc_test.so", 0},    {"", 1},           {"avsrc_nope.dll", 1},
    };
    for (const auto& c : cases) {
        Collected found;
        const PlayOpenParam param = Naming(c.name);
        EXPECT_EQ(AVPLAY_SearchFile(recordings_.day1.c_str(), &param, &found, CollectGroup), c.result) << c.name;
        // A name that resolves must deliver the three groups of day one, and one that does not
        // must deliver none, so the return value and the callbacks have to agree.
        EXPECT_EQ(found.groups.size(), c.result == 0 ? 3u : 0u) << c.name;
    }
    // A name filling all 32 bytes has no terminator and names nothing.
    PlayOpenParam unterminated{};
    memset(unterminated.moduleName, 'a', sizeof unterminated.moduleName);
    Collected found;
    EXPECT_EQ(AVPLAY_SearchFile(recordings_.day1.c_str(), &unterminated, &found, CollectGroup), 1);
    EXPECT_TRUE(found.groups.empty());
}

// Follows moduleName through the checks: it is filled with the file name of the module that claims
// the recording, even when keys are missing, and left alone when no module does.
TEST_F(EngineApiTest, ChecksNameTheModuleThatClaimedTheRecording) {
    PlayOpenParam param{};
    EXPECT_EQ(AVPLAY_CheckFileName(recordings_.goodFile.c_str(), &param), 0);
    EXPECT_STREQ(param.moduleName, "avsrc_test.so");
    // Starts with a name of its own, so a refused check that cleared or replaced it would be
    // noticed.
    PlayOpenParam untouched = Naming("kept");
    EXPECT_EQ(AVPLAY_CheckFileName("/rec/recording.avi", &untouched), 1);
    EXPECT_STREQ(untouched.moduleName, "kept");

    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    // Cleared before the next check, so the name compared afterwards can come from that call
    // alone; the same is done before the later ones.
    param = PlayOpenParam{};
    // Without keys the recording is still claimed: the result is 2, not 1, and the module's name
    // is filled in.
    EXPECT_EQ(AVPLAY_CheckFile(recordings_.protectedFile.c_str(), nullptr, 0, 1, &param, &terminal, &ioNames), 2);
    EXPECT_STREQ(param.moduleName, "avsrc_test.so");
    param = PlayOpenParam{};
    // With both keys the same file gives 0, and the terminal and IO name records are filled.
    EXPECT_EQ(AVPLAY_CheckFile(recordings_.protectedFile.c_str(), kKeys, 2, 1, &param, &terminal, &ioNames), 0);
    EXPECT_STREQ(param.moduleName, "avsrc_test.so");
    EXPECT_STREQ(terminal.texts[2], "vehicle");
    EXPECT_EQ(ioNames.count, 2u);
    EXPECT_STREQ(ioNames.names[0], "door");

    // The second form drops the last character of day1, so the folder is tried with and without
    // its closing separator.
    for (const std::string& folder : {recordings_.day1, recordings_.day1.substr(0, recordings_.day1.size() - 1)}) {
        param = PlayOpenParam{};
        EXPECT_EQ(AVPLAY_CheckFolder(folder.c_str(), nullptr, 0, 0, &param, &terminal, &ioNames), 0) << folder;
        EXPECT_STREQ(param.moduleName, "avsrc_test.so");
    }
    EXPECT_EQ(AVPLAY_CheckFolder(recordings_.protectedFolder.c_str(), nullptr, 0, 1, &param, &terminal, &ioNames), 2);
}

// Overlong paths must be turned away by the engine itself. The return value cannot prove that,
// since a module could refuse them as well, so the module's own log is checked for traces of them.
TEST_F(EngineApiTest, PathsThatDoNotFitReachNoModule) {
    const std::string longPath = recordings_.day1 + std::string(300, 'x') + ".tst";
    const std::string longFolder = recordings_.day1 + std::string(300, 'y');
    // As long as a file path may be, but one byte too long for a folder: the separator makes it
    // 260 and leaves no room for the terminator.
    const std::string folder259(259, 'z');
    // Each path carries a long run of one letter, and eight of them are enough to recognise it in
    // the log. The three counts are added up, so one comparison at the end covers all the calls.
    const int before = CountLogLines("avsrc_test", "xxxxxxxx") + CountLogLines("avsrc_test", "yyyyyyyy") +
                       CountLogLines("avsrc_test", "zzzzzzzz");
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    PlayOpenParam param{};
    const PlayOpenParam block = Naming("avsrc_test.dll");
    Collected found;
    EXPECT_EQ(AVPLAY_CheckFileName(longPath.c_str(), &param), 1);
    EXPECT_EQ(AVPLAY_CheckFile(longPath.c_str(), nullptr, 0, 1, &param, &terminal, &ioNames), 1);
    EXPECT_EQ(AVPLAY_SearchMatchFile(longPath.c_str(), &block, &found, CollectGroup), 1);
    // Both folders go through every folder call used here: 300 extra letters are far over the
    // limit, 259 bytes just over it.
    for (const std::string& tooLong : {longFolder, folder259}) {
        EXPECT_EQ(AVPLAY_CheckFolder(tooLong.c_str(), nullptr, 0, 0, &param, &terminal, &ioNames), 1);
        EXPECT_EQ(AVPLAY_SearchFile(tooLong.c_str(), &block, &found, CollectGroup), 1);
        EXPECT_EQ(AVPLAY_SearchEvent(tooLong.c_str(), &block, &found, CollectEvent), 1);
    }
    EXPECT_TRUE(found.groups.empty() && found.events.empty());
    // Still empty, so no refused check wrote a module name.
    EXPECT_STREQ(param.moduleName, "");
    EXPECT_EQ(CountLogLines("avsrc_test", "xxxxxxxx") + CountLogLines("avsrc_test", "yyyyyyyy") +
                  CountLogLines("avsrc_test", "zzzzzzzz"),
              before);
}

// Each refused call has one argument at fault and the others usable, so the 1 can be traced to
// that argument.
TEST_F(EngineApiTest, ArgumentsAreValidatedBeforeAnyModuleIsAsked) {
    PlayOpenParam param{};
    const PlayOpenParam block = Naming("avsrc_test.dll");
    Collected found;
    const char* file = recordings_.goodFile.c_str();
    const char* day = recordings_.day1.c_str();
    EXPECT_EQ(AVPLAY_CheckFileName(nullptr, &param), 1);
    EXPECT_EQ(AVPLAY_CheckFileName(file, nullptr), 1);
    EXPECT_EQ(AVPLAY_CheckFile(file, nullptr, 0, 1, nullptr, nullptr, nullptr), 1);
    // The key count has to agree with the pointer: two keys behind a null pointer are refused, and
    // so is a count of -1 with real keys on the next line.
    EXPECT_EQ(AVPLAY_CheckFile(file, nullptr, 2, 1, &param, nullptr, nullptr), 1);
    EXPECT_EQ(AVPLAY_CheckFile(file, kKeys, -1, 1, &param, nullptr, nullptr), 1);
    EXPECT_EQ(AVPLAY_CheckFolder(nullptr, nullptr, 0, 0, &param, nullptr, nullptr), 1);
    EXPECT_EQ(AVPLAY_CheckFolder("", nullptr, 0, 0, &param, nullptr, nullptr), 1);
    // A search needs both a block that names its module and a callback; the user pointer is given
    // in each case.
    EXPECT_EQ(AVPLAY_SearchFile(day, nullptr, &found, CollectGroup), 1);
    EXPECT_EQ(AVPLAY_SearchFile(day, &block, &found, nullptr), 1);
    EXPECT_EQ(AVPLAY_SearchDay(nullptr, &block, &found, enginetest::CollectDay), 1);
    EXPECT_EQ(AVPLAY_SearchMatchFile(nullptr, &block, &found, CollectGroup), 1);
    EXPECT_EQ(AVPLAY_SearchEvent(day, &block, &found, nullptr), 1);
    EXPECT_STREQ(param.moduleName, "");
    EXPECT_TRUE(found.groups.empty());
    // The records are optional outputs.
    EXPECT_EQ(AVPLAY_CheckFile(file, nullptr, 0, 1, &param, nullptr, nullptr), 0);
}

// Every callback runs before the search returns: what was collected when the
// call returned is all there is.
TEST_F(EngineApiTest, SearchesDeliverEveryRecordBeforeTheyReturn) {
    const PlayOpenParam param = Naming("avsrc_test.dll");
    Collected found;
    EXPECT_EQ(AVPLAY_SearchDay(recordings_.root.c_str(), &param, &found, enginetest::CollectDay), 0);
    // The order counts as well: the days are compared as a list, first day first.
    EXPECT_EQ(found.days, (std::vector<std::string>{recordings_.day1, recordings_.day2}));

    EXPECT_EQ(AVPLAY_SearchFile(recordings_.day1.c_str(), &param, &found, CollectGroup), 0);
    const auto groups = found.groups;
    EXPECT_EQ(groups, enginetest::Day1Groups());

    // Emptied so that the match search is compared on its own, without the groups of the search
    // before it.
    found.groups.clear();
    EXPECT_EQ(AVPLAY_SearchMatchFile(recordings_.goodFile.c_str(), &param, &found, CollectGroup), 0);
    // A match search for one file gives the one group that file belongs to, where the search over
    // its folder gave three.
    EXPECT_EQ(found.groups, (std::vector<FoundGroup>{{"10:00:00", {0, 1}}}));

    EXPECT_EQ(AVPLAY_SearchEvent(recordings_.day1.c_str(), &param, &found, CollectEvent), 0);
    // Copied at once, so that an event arriving later would make the list differ from the copy.
    const auto events = found.events;
    EXPECT_EQ(events, enginetest::Day1Events());

    // Nothing arrives after the calls returned.
    EXPECT_EQ(found.days.size(), 2u);
    EXPECT_EQ(found.events, events);

    // This module answers AVPLAY_SearchFile in ModulesAreLoadedFromTheProgramFolderOnly, yet a
    // match search on it gives 1 and no records: a module can be loaded without supporting every
    // search.
    const PlayOpenParam basic = Naming("avsrc_test_basic.dll");
    Collected none;
    EXPECT_EQ(AVPLAY_SearchMatchFile(recordings_.goodFile.c_str(), &basic, &none, CollectGroup), 1);
    EXPECT_TRUE(none.groups.empty());
}

// Passes keys through calls that succeed and one that fails, then looks through the log folder for
// their text.
TEST_F(EngineApiTest, KeysAreNeverLogged) {
    PlayOpenParam param{};
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    EXPECT_EQ(AVPLAY_CheckFile(recordings_.protectedFile.c_str(), kKeys, 2, 1, &param, &terminal, &ioNames), 0);
    // One key of the two is not enough, so the result is 2; this takes a failing check through the
    // log as well.
    EXPECT_EQ(AVPLAY_CheckFile(recordings_.protectedFile.c_str(), kKeys, 1, 1, &param, &terminal, &ioNames), 2);
    EXPECT_EQ(AVPLAY_CheckFolder(recordings_.protectedFolder.c_str(), kKeys, 2, 1, &param, &terminal, &ioNames), 0);
    // Shows that the checks really were logged; without this line, the search for the key text
    // would also pass on an empty log.
    EXPECT_GT(CountLogLines("", "AVPLAY_CheckFile " + recordings_.protectedFile + ": avsrc_test.so 0"), 0);
    EXPECT_FALSE(enginetest::LogFolderContains("secret"));
}

// Counts references through the log: the module's own ZIDERO_UnInitialize line must appear with
// the last release and not before.
TEST(EngineLifetimeTest, TheLastUnInitializeUnloadsTheModules) {
    const auto recordings = enginetest::WriteRecordings();
    const PlayOpenParam param = Naming("avsrc_test.dll");
    const std::string unInitialize = "ZIDERO_UnInitialize";
    // Taken before the first AVPLAY_Initialize, because earlier tests may have left the same line
    // in the log.
    const int before = CountLogLines("avsrc_test----", unInitialize);

    ASSERT_EQ(AVPLAY_Initialize(), 0);
    ASSERT_EQ(AVPLAY_Initialize(), 0);
    // Two references were taken, so this release leaves one, and the search below still finds its
    // module.
    EXPECT_EQ(AVPLAY_UnInitialize(), 0);
    Collected found;
    EXPECT_EQ(AVPLAY_SearchFile(recordings.day1.c_str(), &param, &found, CollectGroup), 0);
    EXPECT_EQ(found.groups.size(), 3u);
    EXPECT_EQ(CountLogLines("avsrc_test----", unInitialize), before);

    EXPECT_EQ(AVPLAY_UnInitialize(), 0);
    // Exactly one more line: the module was shut down once, although AVPLAY_Initialize was called
    // twice.
    EXPECT_EQ(CountLogLines("avsrc_test----", unInitialize), before + 1);
    // Reuses found without clearing it; the count of 3 at the end shows that this refused search
    // added nothing.
    EXPECT_EQ(AVPLAY_SearchFile(recordings.day1.c_str(), &param, &found, CollectGroup), 1);
    PlayOpenParam checked{};
    EXPECT_EQ(AVPLAY_CheckFileName(recordings.goodFile.c_str(), &checked), 1);
    // One more than were made does nothing.
    EXPECT_EQ(AVPLAY_UnInitialize(), 0);
    EXPECT_EQ(found.groups.size(), 3u);
}

// Holds no engine reference at any point; both settings are accepted with 1 and with 0 and end at
// 0.
TEST(EngineSettingsTest, RenderSettingsMayComeBeforeInitialize) {
    EXPECT_EQ(AVPLAY_SetDDrawParam(1), 0);
    EXPECT_EQ(AVPLAY_SetVideoParam(1), 0);
    EXPECT_EQ(AVPLAY_SetDDrawParam(0), 0);
    EXPECT_EQ(AVPLAY_SetVideoParam(0), 0);
}

// A search callback that tries to end the engine under itself is refused
// instead of waiting for its own call.
TEST_F(EngineApiTest, UnInitializeFromInsideASearchIsRefused) {
    struct Inside {
        // Starts at -1, so a callback that never ran cannot be taken for a refusal, which is 1.
        int result = -1;
    } inside;
    const PlayOpenParam param = Naming("avsrc_test.dll");
    EXPECT_EQ(AVPLAY_SearchMatchFile(recordings_.goodFile.c_str(), &param, &inside,
                                     [](const ZIDERO_FILE_GROUP*, void* user) {
                                         // Waiting here could never end: AVPLAY_UnInitialize waits
                                         // for running searches, and this search cannot finish
                                         // until its callback returns.
                                         static_cast<Inside*>(user)->result = AVPLAY_UnInitialize();
                                     }),
              0);
    EXPECT_EQ(inside.result, 1);
    Collected found;
    // The refused call must not have used up the fixture's reference either, so the modules still
    // answer.
    EXPECT_EQ(AVPLAY_SearchFile(recordings_.day1.c_str(), &param, &found, CollectGroup), 0);
}

// Goes through the playback, convert and combine calls with a handle that no open call has given
// out, and with a recording that does not exist.
TEST(EngineCallsTest, UnknownHandlesAndMissingFilesAnswerTheFailureValue) {
    ASSERT_EQ(AVPLAY_Initialize(), 0);
    const PlayOpenParam param = Naming("avsrc_test.dll");
    // Only the first path is set and the open calls are given a count of 1; the other entries stay
    // empty.
    char paths[16][260] = {"/rec/T20160305-100000-00N.tst"};
    int channels[16] = {};
    AvView views[16] = {};
    int widths[16] = {};
    int heights[16] = {};
    const int flags[8] = {1, 1};
    const RECT rect{0, 0, 10, 10};
    ZIDERO_FILE_INFO info{};
    ZIDERO_TERMINAL_INFO terminal{};
    ZIDERO_IO_NAME ioNames{};
    ZIDERO_GPS_INFO gps{};
    QImage picture;
    int width = 0;
    int height = 0;
    // An unlikely value, so that a failed open which wrote to its output would show at the end.
    int handle = -7;
    const int h = 1;
    // The calls run while this table is built, in row order, because a braced list is evaluated
    // from left to right. The expected value has its own column because AVPLAY_GetPlayTime answers
    // 0 where the other calls answer 1.
    const struct {
        const char* call;
        int result;
        int expected;
    } cases[] = {
        {"OpenFile", AVPLAY_OpenFile(&param, paths, channels, views, 1, nullptr, 0, 0, &handle), 1},
        {"CloseFile", AVPLAY_CloseFile(h), 1},
        {"Play", AVPLAY_Play(h), 1},
        {"Stop", AVPLAY_Stop(h), 1},
        {"Pause", AVPLAY_Pause(h, 1), 1},
        {"PlayBack", AVPLAY_PlayBack(h, 0), 1},
        {"SetPlayRate", AVPLAY_SetPlayRate(h, 2), 1},
        {"SetPlayTime", AVPLAY_SetPlayTime(h, 1000), 1},
        {"SeekPlay", AVPLAY_SeekPlay(h, 1000), 1},
        {"PlayIFore", AVPLAY_PlayIFore(h), 1},
        {"PlayOneByOne", AVPLAY_PlayOneByOne(h), 1},
        {"PlayFirstFrame", AVPLAY_PlayFirstFrame(h), 1},
        {"GetPlayTime", AVPLAY_GetPlayTime(h), 0},
        {"GetFileInfo", AVPLAY_GetFileInfo(h, &info), 1},
        {"GetTerminalInfo", AVPLAY_GetTerminalInfo(h, &terminal), 1},
        {"GetIOName", AVPLAY_GetIOName(h, &ioNames), 1},
        {"GetVideoSize", AVPLAY_GetVideoSize(h, 0, &width, &height), 1},
        {"GetGpsInfo", AVPLAY_GetGpsInfo(h, -1), 1},
        {"ReadFirstGPSInfo", AVPLAY_ReadFirstGPSInfo(h, 0, 500, &gps), 1},
        {"PlaySound", AVPLAY_PlaySound(h, 0), 1},
        {"StopSound", AVPLAY_StopSound(h), 1},
        {"SetVolume", AVPLAY_SetVolume(h, 50), 1},
        {"SetMirrorMode", AVPLAY_SetMirrorMode(h, 0, 1), 1},
        {"SetPlayRect", AVPLAY_SetPlayRect(h, 0, &rect), 1},
        {"SetVideoSHParam", AVPLAY_SetVideoSHParam(flags, h, 10, 20, 30, 40), 1},
        {"ShowOSDText", AVPLAY_ShowOSDText(h, -1, 0, "text", 8, 8, 0, RGB(255, 255, 255)), 1},
        {"CaptureBMP", AVPLAY_CaptureBMP(h, 0, "/tmp/none.jpg"), 1},
        {"GetFirstFrameBmp", AVPLAY_GetFirstFrameBmp(h, "/tmp/none.bmp"), 1},
        {"GetFirstFrameBmpAndPicture", AVPLAY_GetFirstFrameBmpAndPicture(h, "/tmp/none.bmp", &picture), 1},
        {"GetFrameBmp", AVPLAY_GetFrameBmp(h, 0, "/tmp/none.bmp"), 1},
        {"AdjustedWnd", AVPLAY_AdjustedWnd(h), 1},
        {"SetMsgInitDraw", AVPLAY_SetMsgInitDraw(h, nullptr, 5139), 1},
        {"SetDisplayCallBack", AVPLAY_SetDisplayCallBack(h, nullptr, nullptr), 1},
        {"SetBFrameCallBack", AVPLAY_SetBFrameCallBack(h, nullptr, nullptr), 1},
        {"SetEndCallBack", AVPLAY_SetEndCallBack(h, nullptr, nullptr), 1},
        {"OpenConvert",
         AVPLAY_OpenConvert(&param, paths, channels, 1, 0, 0, nullptr, 0, widths, heights, 25, &handle), 1},
        {"SetConvertToolTip", AVPLAY_SetConvertToolTip(h, "tip"), 1},
        {"SetConvertUserName", AVPLAY_SetConvertUserName(h, "user"), 1},
        {"SetConvertCallBack", AVPLAY_SetConvertCallBack(h, nullptr, nullptr), 1},
        {"SetConvertVideoParam", AVPLAY_SetConvertVideoParam(flags, h, 1, 2, 3, 4), 1},
        {"StartConvert", AVPLAY_StartConvert(h, 0, 1000, "/tmp/out.mp4", 0, 0), 1},
        {"StopConvert", AVPLAY_StopConvert(h), 1},
        {"CloseConvert", AVPLAY_CloseConvert(h), 1},
        {"OpenMultiCombine", AVPLAY_OpenMultiCombine(h, &param, paths, channels, 1, nullptr, 0), 1},
        {"SetCombineMultiCallBack", AVPLAY_SetCombineMultiCallBack(h, nullptr, nullptr), 1},
        {"StartMultiCombine", AVPLAY_StartMultiCombine(h, paths), 1},
        {"StopMultiCombine", AVPLAY_StopMultiCombine(h), 1},
        {"CloseMultiCombine", AVPLAY_CloseMultiCombine(h), 1},
        {"OpenMultiConvert",
         AVPLAY_OpenMultiConvert(h, &param, paths, channels, 1, 0, 0, nullptr, 0, widths, heights, 25, 1), 1},
        {"SetConvertMultiCallBack", AVPLAY_SetConvertMultiCallBack(h, nullptr, nullptr), 1},
        {"SetMultiConvertUserName", AVPLAY_SetMultiConvertUserName(h, "user"), 1},
        {"StartMultiConvert", AVPLAY_StartMultiConvert(h, "/tmp/"), 1},
        {"StopMultiConvert", AVPLAY_StopMultiConvert(h), 1},
        {"CloseMultiConvert", AVPLAY_CloseMultiConvert(h), 1},
    };
    // Just compares what the calls returned; the name in each row tells which one failed.
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.call;
    // Neither AVPLAY_OpenFile nor AVPLAY_OpenConvert touched the handle when it failed.
    EXPECT_EQ(handle, -7);
    EXPECT_EQ(AVPLAY_UnInitialize(), 0);
}

}  // namespace
