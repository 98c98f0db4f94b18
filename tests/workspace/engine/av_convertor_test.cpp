// The conversion and combining handles over the real engine, fronted by a
// recording pass-through; the password prompt answered on the GUI thread.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/setting.h"
#include "app/user_mgr.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"
#include "tests/workspace/recording_convert_engine.h"
#include "tests/workspace/workspace_test_support.h"
#include "workspace/engine/av_combine_multi.h"
#include "workspace/engine/av_convertor.h"
#include "workspace/engine/av_convertor_multi.h"

namespace {

using playbacktest::kGroupKey;
using workspacetest::PromptScript;
using workspacetest::RecordingConvertEngine;
using Names = std::vector<std::string>;

// The end a job tells its callback; the progress calls are not kept.
struct JobEnd {
    // Guards the value, which the callback writes and the test thread reads.
    std::mutex mutex;
    std::condition_variable changed;
    // Stands for "no end yet", so a job that really ended with -1 would look like one that never
    // ended.
    int value = -1;

    // Static because the engine takes a plain function and a context pointer; the context must be
    // the JobEnd itself, and it has to outlive the job.
    static void Callback(int state, int value, void* context) {
        if (state != 1) return;
        auto& end = *static_cast<JobEnd*>(context);
        std::lock_guard<std::mutex> lock(end.mutex);
        end.value = value;
        // Notified with the lock still held, so the waiter cannot return and destroy this object
        // in the middle of the call.
        end.changed.notify_all();
    }
    // The end's value; -1 when none came within 30 s.
    int Wait() {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is tested before sleeping, so an end that came before Wait is not missed,
        // and a wake-up without an end goes back to waiting.
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return value != -1; });
        return value;
    }
};

std::string OutputFolder() {
    const std::string folder = testsupport::HomeRoot() + "/wrapped/";
    // The result is ignored because the folder may be there from an earlier test.
    mkdir(folder.c_str(), 0755);
    return folder;
}

// Returns the bare tag value as ffprobe prints it, with its line break, which is why the expected
// names end in one.
std::string ArtistOf(const std::string& path) {
    return testsupport::RunTool({"ffprobe", "-v", "error", "-show_entries", "format_tags=artist", "-of",
                                 "default=nw=1:nk=1", path})
        .out;
}

class ConvertorTest : public workspacetest::PlayerTest {};

TEST_F(ConvertorTest, WithoutAHandleNothingReachesTheEngine) {
    // Created before the handles and read after their block, so calls made by their destructors
    // would be recorded too.
    RecordingConvertEngine engine;
    {
        CAVConvertor convertor;
        CAVConvertorMulti multi;
        CAVCombineMulti combine;
        const int flags[8] = {1};
        // Without an open handle the starts report false, while the setters and Stop return 1 as
        // if done.
        EXPECT_FALSE(convertor.StartA(0, 1000, "/tmp/never.mp4", 0, 0));
        EXPECT_FALSE(convertor.Start(0, 1000, QStringLiteral("/tmp/never.mp4"), 0, 0));
        EXPECT_EQ(convertor.SetToolTip("tip"), 1);
        EXPECT_EQ(convertor.SetVideoParam(flags, ColourAdjust{1, 2, 3, 4}), 1);
        EXPECT_EQ(convertor.Stop(), 1);
        EXPECT_FALSE(convertor.IsOpen() || convertor.IsValid());
        EXPECT_FALSE(multi.Start(QStringLiteral("/tmp")));
        EXPECT_EQ(multi.SetUserName("user"), 1);
        char outputs[16][260]{};
        EXPECT_FALSE(combine.Start(outputs));
        EXPECT_EQ(combine.Stop(), 1);
    }
    EXPECT_EQ(engine.Calls(), Names{});
}

TEST_F(ConvertorTest, AConversionStartsWithTheLoggedInUserAndAPathThatDoesNotFitCallsNothing) {
    // The accented letters check that the wide name reaches the file's tag as UTF-8.
    CUserMgr::Instance().SetCurrentUser(L"inspecteur \u00e9t\u00e9");
    RecordingConvertEngine engine;
    const playbacktest::PlaybackGroup& group = workspacetest::OpenGroup();
    JobEnd end;
    CAVConvertor convertor;
    int widths[16]{};
    int heights[16]{};
    ASSERT_EQ(convertor.Open(group.param, group.paths, group.channels, 1, 0, 0, widths, heights, 25), 0);
    EXPECT_EQ(widths[0], 352);
    EXPECT_EQ(heights[0], 288);
    EXPECT_EQ(convertor.SetCallBack(&end, &JobEnd::Callback), 1);
    // Remembers the calls so far, so that the refused start can be shown to add none, not even the
    // one passing the user name.
    const Names opened = engine.Calls();

    EXPECT_FALSE(convertor.Start(0, 1000, QString::fromStdString(OutputFolder()) + QString(300, 'x') + ".mp4", 0, 0));
    EXPECT_EQ(engine.Calls(), opened) << "an engine call for a path that does not fit";

    const std::string output = OutputFolder() + "slot.mp4";
    ASSERT_TRUE(convertor.Start(0, 2000, QString::fromStdString(output), 0, 0));
    EXPECT_EQ(end.Wait(), 0);
    // The test never passes the user name itself: Start does, ahead of the engine's own start. No
    // closing call is listed because the handle is still alive here.
    EXPECT_EQ(engine.Calls(), (Names{"AVPLAY_OpenConvert", "AVPLAY_SetConvertCallBack", "AVPLAY_SetConvertUserName",
                                     "AVPLAY_StartConvert"}));
    EXPECT_EQ(ArtistOf(output), "inspecteur \u00e9t\u00e9\n");
}

TEST_F(ConvertorTest, AProtectedSlotOpensFromTheSavedListOrFromAPasswordTypedWithoutSaving) {
    const playbacktest::PlaybackGroup& group = workspacetest::ProtectedGroup();
    int widths[16]{};
    int heights[16]{};
    // With the matching password saved, the open succeeds without a prompt.
    CSetting::GetInstance()->AddSavedPassword(workspacetest::EntryOf(kGroupKey));
    {
        PromptScript script;
        CAVConvertor convertor;
        EXPECT_EQ(convertor.Open(group.param, group.paths, group.channels, 2, 1, 0, widths, heights, 25), 0);
        EXPECT_EQ(script.Shown(), 0);
    }
    // Removes the saved password so that the next opens have to ask.
    CSetting::GetInstance()->ClearSavedPassword();
    {
        // The typed password is tried alone on the next pass.
        PromptScript script({PromptScript::Type(kGroupKey, false)});
        CAVConvertor convertor;
        EXPECT_EQ(convertor.Open(group.param, group.paths, group.channels, 2, 1, 0, widths, heights, 25), 0);
        EXPECT_EQ(script.Shown(), 1);
        EXPECT_TRUE(convertor.IsOpen());
        // The password was typed without the choice to save it, so the list must remain empty even
        // after a successful open.
        EXPECT_TRUE(CSetting::GetInstance()->GetSavedPasswords().empty());
    }
    {
        PromptScript script({PromptScript::Cancel()});
        CAVConvertor convertor;
        // A cancelled prompt gives 2 and leaves this handle closed, unlike the combining handle in
        // the next test.
        EXPECT_EQ(convertor.Open(group.param, group.paths, group.channels, 2, 1, 0, widths, heights, 25), 2);
        EXPECT_FALSE(convertor.IsOpen());
    }
}

TEST_F(ConvertorTest, AMultiHandleOutlivesAFailedOpenAndASecondOpenReusesIt) {
    RecordingConvertEngine engine;
    {
        PromptScript script({PromptScript::Cancel()});
        CAVCombineMulti combine;
        const playbacktest::PlaybackGroup& locked = workspacetest::ProtectedGroup();
        EXPECT_EQ(combine.Open(locked.param, locked.paths, locked.channels, locked.count), 2);
        // The handle is created before the files are opened and survives the cancelled password,
        // so the next Open can use it again.
        EXPECT_TRUE(combine.IsOpen());
        const playbacktest::PlaybackGroup& open = workspacetest::OpenGroup();
        EXPECT_EQ(combine.Open(open.param, open.paths, open.channels, open.count), 0);
        EXPECT_EQ(script.Shown(), 1);
    }
    // One creation serves both opens; the stop and close at the end come from the destructor as
    // the block is left.
    EXPECT_EQ(engine.Calls(), (Names{"AVPLAY_NewMultiCombine", "AVPLAY_OpenMultiCombine", "AVPLAY_OpenMultiCombine",
                                     "AVPLAY_StopMultiCombine", "AVPLAY_CloseMultiCombine"}));
}

TEST_F(ConvertorTest, MultiFileConversionAndCombiningRunThroughTheirHandles) {
    CUserMgr::Instance().SetCurrentUser(L"inspector");
    RecordingConvertEngine engine;
    const playbacktest::PlaybackGroup& group = workspacetest::OpenGroup();
    const std::string folder = OutputFolder() + "batch";
    // A folder of its own, because this conversion is given a folder and names the files itself.
    mkdir(folder.c_str(), 0755);
    JobEnd converted;
    CAVConvertorMulti multi;
    int widths[16]{};
    int heights[16]{};
    ASSERT_EQ(multi.Open(group.param, group.paths, group.channels, 1, 1, 0, widths, heights, 25, -1), 0);
    multi.SetCallBack(&converted, &JobEnd::Callback);
    ASSERT_TRUE(multi.Start(QString::fromStdString(folder)));
    EXPECT_EQ(converted.Wait(), 0);
    const std::string name = group.files[0].path.substr(group.files[0].path.rfind('/') + 1);
    // The output takes the source's name with its four-character extension replaced: the last four
    // characters go and .mp4 is added.
    EXPECT_EQ(ArtistOf(folder + "/" + name.substr(0, name.size() - 4) + ".mp4"), "inspector\n");

    JobEnd combined;
    CAVCombineMulti combine;
    ASSERT_EQ(combine.Open(group.param, group.paths, group.channels, group.count), 0);
    // Opens the same group again on the same handle, and the expected calls below show two opens
    // after one creation.
    ASSERT_EQ(combine.Open(group.param, group.paths, group.channels, group.count), 0);
    combine.SetCallBack(&combined, &JobEnd::Callback);
    char outputs[16][260]{};
    // Output paths go by position in the array; here just the second entry gets one.
    std::strcpy(outputs[1], (OutputFolder() + "twice.avi").c_str());
    ASSERT_TRUE(combine.Start(outputs));
    EXPECT_EQ(combined.Wait(), 0);
    // One recorder sees both handles in order. Both are still alive at this point, so no stop or
    // close appears.
    EXPECT_EQ(engine.Calls(),
              (Names{"AVPLAY_NewMultiConvert", "AVPLAY_OpenMultiConvert", "AVPLAY_SetConvertMultiCallBack",
                     "AVPLAY_SetMultiConvertUserName", "AVPLAY_StartMultiConvert", "AVPLAY_NewMultiCombine",
                     "AVPLAY_OpenMultiCombine", "AVPLAY_OpenMultiCombine", "AVPLAY_SetCombineMultiCallBack",
                     "AVPLAY_StartMultiCombine"}));
}

}  // namespace
