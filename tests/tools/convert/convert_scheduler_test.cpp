// The batch scheduler with the real TarvikConvert over demo recordings, and
// with shell scripts in its place for converters that crash or hang: places,
// skipped groups, failures, the stop's bounds and private segments.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"
#include "tests/support/wait_until.h"
#include "outside/tarvikconvert/include/convert_mapping.h"
#include "outside/tarvikconvert/include/convert_reports.h"
#include "tools/convert/convert_output_name.h"
#include "tools/convert/convert_scheduler.h"

namespace {

namespace fs = std::filesystem;

// CORVANE_BIN_DIR must be defined by the build as a string literal, the folder that holds the
// converter program.
const std::string kConverter = std::string(CORVANE_BIN_DIR) + "/TarvikConvert";

// What the scheduler told, as the dialog would see it.
class Recorder {
public:
    // The callbacks capture this, so a recorder has to outlive the run it listens to. The tests
    // wait for Running() to turn false before their recorder goes out of scope.
    ConvertSchedulerEvents Events() {
        ConvertSchedulerEvents events;
        events.taskStarted = [this](int key) {
            // The callbacks can arrive while the test's thread is polling, so the containers and
            // counters are changed under the mutex.
            std::lock_guard lock(mutex_);
            started.push_back(key);
            running = running + 1;
            mostRunning = std::max(mostRunning, running);
        };
        events.report = [this](int key, int state, int value) {
            std::lock_guard lock(mutex_);
            // State 1 is a group's end, with 0 in value for success and 1 for failure. Other
            // states are progress and must not lower the running count.
            if (state != 1) return;
            ends[key] = value;
            running = running - 1;
        };
        events.skipped = [this](int key) {
            std::lock_guard lock(mutex_);
            skipped.push_back(key);
        };
        // Sets an atomic flag, so it needs no lock.
        events.lastHandedOut = [this] { lastHandedOut = true; };
        return events;
    }
    // Counts skipped groups as well, so a wait can compare it with the number of groups in the
    // batch.
    size_t Finished() {
        std::lock_guard lock(mutex_);
        return ends.size() + skipped.size();
    }

    std::mutex mutex_;
    std::vector<int> started;
    std::map<int, int> ends;
    std::vector<int> skipped;
    int running = 0;
    // The highest number of groups seen running at the same time, which must not exceed the
    // places.
    int mostRunning = 0;
    std::atomic<bool> lastHandedOut{false};
};

std::string DemoDay() {
    // The recordings are written on the first call and shared by later ones; the tests read them
    // and write their outputs elsewhere.
    static const std::string day = [] {
        const std::string root = testsupport::HomeRoot() + "/scheduler_demo";
        demo::DemoOptions options;
        options.channels = 2;
        options.slotCount = 1;
        options.slotSeconds = 3;
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // lambda that returns one.
        EXPECT_TRUE(demo::WriteDemoRecordings(root, options, error)) << error;
        return root + "/2016-03-05/";
    }();
    return day;
}

std::string NewFolder(const std::string& name) {
    const std::string folder = testsupport::HomeRoot() + "/" + name + "/";
    // An existing folder is accepted and keeps its contents, which lets Script() use the same
    // folder again and again.
    fs::create_directories(folder);
    return folder;
}

// The task is filled in even when checked is false, so a skipped group is skipped because of its
// flag and not for want of data.
BatchGroup Group(int key, const std::string& output, bool checked = true) {
    BatchGroup group;
    group.key = key;
    group.hasCheckedRow = checked;
    group.task.paths = {DemoDay() + "H20160305-100000P1N110.264", DemoDay() + "H20160305-100000P1N210.264"};
    group.task.channels = {0, 1};
    group.task.startMs = 0;
    // Two seconds, inside the three that the demo slot lasts.
    group.task.endMs = 2000;
    group.task.output = output;
    return group;
}

BatchSnapshot Snapshot(std::vector<BatchGroup> groups) {
    BatchSnapshot snapshot;
    snapshot.groups = std::move(groups);
    // openParam is not a char array, hence the cast; the name has to fit the field with its
    // terminator.
    std::strcpy(reinterpret_cast<char*>(snapshot.header.openParam), "avsrc_multi.so");
    snapshot.header.maxIFrame = 25;
    return snapshot;
}

std::string Script(const std::string& name, const std::string& body) {
    const std::string path = NewFolder("scripts") + name;
    // The temporary stream closes at the end of this statement. That matters because Linux refuses
    // to execute a file that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    // Without the execute permission the script could not be started as a converter.
    chmod(path.c_str(), 0700);
    return path;
}

// Shell lines of a stand-in converter: read the output path from its task
// slot ($1 the segment, $2 the slot's offset) and write what a converter's
// writers leave when it dies: the engine's partial file, the hidden partial
// a module's writer makes of it, and the description's partial file.
const std::string kWritePartialFile =
    "out=$(dd if=\"/dev/shm$1\" bs=1 skip=$(($2 + 4244)) count=260 2>/dev/null | tr -d '\\000')\n"
    "part=\"${out%.*}.part.${out##*.}\"\n"
    "printf partial > \"$part\"\n"
    "printf partial > \"${part%/*}/.${part##*/}.0123456789abcdef\"\n"
    "printf partial > \"${out%.*}.part.txt\"\n";

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// A name can be taken in two ways: by an earlier answer kept in given, as with "b", or by a file
// already in the folder, as with "c". b.avi stays free because the whole path is compared.
TEST(ConvertOutputName, NamesAreNeverSharedNorReplaced) {
    const std::string folder = NewFolder("names");
    std::ofstream(folder + "c.mp4") << "earlier";
    std::set<std::string> given;
    EXPECT_EQ(UniqueOutputPath(folder, "b", ".mp4", given), folder + "b.mp4");
    EXPECT_EQ(UniqueOutputPath(folder, "b", ".mp4", given), folder + "b_1.mp4");
    EXPECT_EQ(UniqueOutputPath(folder, "b", ".avi", given), folder + "b.avi");
    EXPECT_EQ(UniqueOutputPath(folder, "c", ".mp4", given), folder + "c_1.mp4");
    // Folder, name and the four characters of ".mp4" add up to 260 bytes here and to 259 in the
    // accepted case below.
    EXPECT_FALSE(UniqueOutputPath(folder, std::string(260 - folder.size() - 4, 'x'), ".mp4", given))
        << "a name over 259 bytes is refused, never cut";
    EXPECT_TRUE(UniqueOutputPath(folder, std::string(259 - folder.size() - 4, 'x'), ".mp4", given));

    // The base name drops the folder and the last extension, so "a.b.264" keeps "a.b". The dot in
    // "/rec.d/" belongs to the folder and must not be taken for an extension.
    const std::vector<std::pair<std::string, std::string>> bases = {
        {"/rec/H20160305-100000P1N110.264", "H20160305-100000P1N110"},
        {"D:\\rec\\day\\a.b.264", "a.b"},
        {"plain", "plain"},
        {"/rec.d/noext", "noext"},
    };
    for (const auto& [path, base] : bases) EXPECT_EQ(ConversionBaseName(path), base) << path;
}

TEST(ConvertScheduler, TwoPlacesConvertEveryCheckedGroupAndSkipTheOthers) {
    const std::string out = NewFolder("two_places");
    // Two places for four checked groups, so the places have to be used again within the batch.
    ConvertScheduler scheduler(kConverter, 2);
    ASSERT_TRUE(scheduler.MapSharedMemory());
    Recorder recorder;
    ASSERT_TRUE(scheduler.Start(Snapshot({Group(0, out + "g0.mp4"), Group(1, out + "g1.avi"),
                                          Group(2, out + "never.mp4", false), Group(3, out + "g3.mp4"),
                                          Group(4, out + "g4.mp4")}),
                                recorder.Events()));
    // Both conditions are needed: the last group's end is reported separately from the end of the
    // run, and the recorder may be read without its lock only after the latter.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return recorder.Finished() == 5 && !scheduler.Running(); }));
    EXPECT_TRUE(recorder.lastHandedOut);
    EXPECT_EQ(recorder.started, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(recorder.skipped, std::vector<int>{2});
    EXPECT_EQ(recorder.ends, (std::map<int, int>{{0, 0}, {1, 0}, {3, 0}, {4, 0}}));
    // An upper bound alone, since whether two conversions overlap depends on their speed.
    EXPECT_LE(recorder.mostRunning, 2);
    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"g0.mp4", "g1.avi", "g3.mp4", "g4.mp4"}));
    // One file of each container is probed, which needs ffprobe on the path. An exit code of 0
    // alone would not show that a video stream was written.
    for (const std::string name : {"g0.mp4", "g1.avi"}) {
        const auto probe = testsupport::RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name",
                                                 "-of", "default=nw=1", out + name});
        EXPECT_EQ(probe.exitCode, 0) << name;
        EXPECT_NE(probe.out.find("codec_name=h264"), std::string::npos) << name;
    }
    // Place 0 is free again once the batch is over.
    EXPECT_EQ(scheduler.FindFreeSlot(2), 0);

    // The same scheduler takes a second batch without its memory being mapped again.
    Recorder again;
    ASSERT_TRUE(scheduler.Start(Snapshot({Group(0, out + "again.mp4")}), again.Events()));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return again.Finished() == 1 && !scheduler.Running(); }));
    EXPECT_EQ(again.ends, (std::map<int, int>{{0, 0}})) << "a new batch after one that ended by itself";
}

TEST(ConvertScheduler, WithBothPlacesHeldNoThirdConverterStartsUntilOneIsReleased) {
    const std::string out = NewFolder("gates");
    // Each stand-in waits at its place's gate ($2, the task offset), then
    // exits without a report, which fails its group and frees its place.
    const std::string gated = Script("gated", "while [ ! -e '" + out + "go.'\"$2\" ]; do sleep 0.02; done");
    ConvertScheduler scheduler(gated, 2);
    ASSERT_TRUE(scheduler.MapSharedMemory());
    Recorder recorder;
    size_t startedAtFirstEnd = 0;
    auto events = recorder.Events();
    // Keeps the recorder's own callback, so the wrapper can look at the state first and then pass
    // the report on.
    auto report = events.report;
    events.report = [&](int key, int state, int value) {
        {
            // The lock lives in an inner block because report() takes the same mutex, which is not
            // recursive; holding it across that call would deadlock.
            std::lock_guard lock(recorder.mutex_);
            // Until the first end is recorded this keeps the number of groups started so far. A
            // third converter started too early would make it 3.
            if (recorder.ends.empty()) startedAtFirstEnd = recorder.started.size();
        }
        report(key, state, value);
    };
    ASSERT_TRUE(scheduler.Start(Snapshot({Group(0, out + "g0.mp4"), Group(1, out + "g1.mp4"),
                                          Group(2, out + "g2.mp4")}),
                                std::move(events)));
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        std::lock_guard lock(recorder.mutex_);
        return recorder.started.size() == 2;
    }));
    // 1048 is the task offset of the first place. The third group then moves into that place and
    // finds its gate already open, so it ends without further help.
    std::ofstream(out + "go.1048") << "";
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        std::lock_guard lock(recorder.mutex_);
        return recorder.started.size() == 3;
    }));
    EXPECT_EQ(startedAtFirstEnd, 2u) << "the third started only after a place was freed";
    // 5552 is the second place's offset, one task slot of 4504 bytes further on.
    std::ofstream(out + "go.5552") << "";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return recorder.Finished() == 3 && !scheduler.Running(); }));
    EXPECT_EQ(recorder.started, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(recorder.ends, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}}));
}

// Runs the batch once with a program that does not exist and once with one that writes its partial
// files and then kills itself. Either way the three groups must end with 1, and the batch must not
// wait for a report that will not come.
TEST(ConvertScheduler, AMissingOrCrashingConverterFailsItsGroupAndTheBatchStillEnds) {
    const std::string out = NewFolder("failing");
    // Another output's writer partial in the same folder is not the batch's.
    const std::string neighbour = ".other.part.mp4.0123456789abcdef";
    // Its name has the pattern of a writer's hidden partial but belongs to a different output, so
    // a clean-up by pattern alone would delete it.
    std::ofstream(out + neighbour) << "not ours";
    for (const bool missing : {true, false}) {
        const std::string crash = Script("crash", kWritePartialFile + "kill -KILL $$");
        ConvertScheduler scheduler(missing ? out + "no-such-converter" : crash, 2);
        ASSERT_TRUE(scheduler.MapSharedMemory());
        Recorder recorder;
        ASSERT_TRUE(scheduler.Start(Snapshot({Group(0, out + "g0.mp4"), Group(1, out + "g1.mp4"),
                                              Group(2, out + "g2.mp4")}),
                                    recorder.Events()));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return recorder.Finished() == 3 && !scheduler.Running(); }));
        EXPECT_EQ(recorder.ends, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}})) << missing;
        EXPECT_EQ(FilesIn(out), std::vector<std::string>{neighbour}) << "no output and no partial file";
    }
}

// Covers a converter that does not react to being asked to end, so the stop has to go as far as
// killing it.
TEST(ConvertScheduler, AStopEndsHangingAndStubbornConvertersWithinItsBounds) {
    const std::string out = NewFolder("stopping");
    // An ignored signal stays ignored across exec, so the sleep that replaces the shell ignores
    // TERM too and has to be killed. Its 600 seconds are far longer than the test waits.
    const std::string stubborn = Script("stubborn", kWritePartialFile + "trap '' TERM\nexec sleep 600");
    ConvertScheduler scheduler(stubborn, 2);
    ASSERT_TRUE(scheduler.MapSharedMemory());
    Recorder recorder;
    ASSERT_TRUE(scheduler.Start(Snapshot({Group(0, out + "g0.mp4"), Group(1, out + "g1.mp4"),
                                          Group(2, out + "g2.mp4")}),
                                recorder.Events()));
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        std::lock_guard lock(recorder.mutex_);
        return recorder.started.size() == 2;
    }));
    // Two converters leave three partial files apiece. Stopping before the six exist would leave
    // the removal below with less to prove.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return FilesIn(out).size() == 6; }));
    const auto before = std::chrono::steady_clock::now();
    scheduler.Stop();
    // The bound the dialog's window thread relies on, not a speed.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    // Stop() returns before the converters have been cleared away. Handing out a place now would
    // let two processes share one task slot.
    EXPECT_EQ(scheduler.FindFreeSlot(2), -1) << "the places stay with their converters until they are gone";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !scheduler.Running(); }));
    EXPECT_TRUE(FilesIn(out).empty()) << "the killed converters' partial files are removed";
    EXPECT_EQ(recorder.started.size(), 2u) << "no task starts after a stop";
    // A stopped group reports no end: neither the two that were running nor the one that was
    // waiting.
    EXPECT_TRUE(recorder.ends.empty());

    Recorder next;
    // A new scheduler with the real converter works in the same folder afterwards, so the stop
    // left nothing behind that blocks a later batch.
    ConvertScheduler real(kConverter, 2);
    ASSERT_TRUE(real.MapSharedMemory());
    ASSERT_TRUE(real.Start(Snapshot({Group(0, out + "next.mp4")}), next.Events()));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return next.Finished() == 1 && !real.Running(); }));
    EXPECT_EQ(next.ends, (std::map<int, int>{{0, 0}}));
}

TEST(ConvertScheduler, TheHeaderCarriesTheBatchValuesAndColoursOnlyWhenAsked) {
    const std::string out = NewFolder("header");
    for (const bool videoConvert : {false, true}) {
        const std::string dump = out + (videoConvert ? "with" : "without");
        ConvertScheduler scheduler(Script("dump", "cp \"/dev/shm$1\" '" + dump + "'"), 2);
        ASSERT_TRUE(scheduler.MapSharedMemory());
        auto snapshot = Snapshot({Group(0, out + "g0.mp4")});
        snapshot.header.videoConvert = videoConvert;
        // Flags are set for the first 8 of the 16 channels, so the check below can tell copied
        // flags from a blanket fill.
        for (int i = 0; i < 8; ++i) snapshot.header.videoFlags[i] = 1;
        snapshot.header.saturation = 11;
        snapshot.header.hue = 12;
        snapshot.header.brightness = 13;
        snapshot.header.contrast = 14;
        // A negative limit, to show that it is raised to 0 on its way into the segment.
        snapshot.header.frameGapLimit = -5;
        snapshot.header.maxIFrame = 250;
        snapshot.header.descriptionFile = 1;
        Recorder recorder;
        ASSERT_TRUE(scheduler.Start(std::move(snapshot), recorder.Events()));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return recorder.Finished() == 1 && !scheduler.Running(); }));
        EXPECT_EQ(recorder.ends, (std::map<int, int>{{0, 1}})) << "it exited without a report";

        std::ifstream file(dump, std::ios::binary);
        ConvertShmHeader header{};
        // The header stands at the start of the segment, so the first bytes of the dump are
        // enough.
        ASSERT_TRUE(file.read(reinterpret_cast<char*>(&header), sizeof header));
        EXPECT_EQ(header.frameGapLimit, 0) << "a negative limit is written as 0";
        EXPECT_EQ(header.maxIFrame, 250);
        EXPECT_EQ(header.descriptionFile, 1);
        EXPECT_STREQ(reinterpret_cast<const char*>(header.openParam), "avsrc_multi.so");
        for (int channel = 0; channel < 16; ++channel)
            EXPECT_EQ(header.videoFlags[channel], videoConvert && channel < 8 ? 1 : 0) << channel;
        // The snapshot holds 11 in both rounds; with videoConvert off it must not reach the
        // segment.
        EXPECT_EQ(header.saturation, videoConvert ? 11 : 0);
        EXPECT_EQ(header.contrast, videoConvert ? 14 : 0);
    }
}

TEST(ConvertScheduler, AReportWithoutTheGroupsTokenIsDroppedButFreesItsPlace) {
    const std::string out = NewFolder("token");
    const std::string gate = out + "gate";
    // The converter stays alive until the gate file appears, which leaves the test time to post a
    // report in its place.
    ConvertScheduler scheduler(Script("waiting", "while [ ! -e '" + gate + "' ]; do sleep 0.02; done"), 1);
    ASSERT_TRUE(scheduler.MapSharedMemory());
    Recorder recorder;
    ASSERT_TRUE(scheduler.Start(Snapshot({Group(0, out + "g0.mp4")}), recorder.Events()));
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        std::lock_guard lock(recorder.mutex_);
        return recorder.started.size() == 1;
    }));
    // Opens the running scheduler's segment by name, as a converter process does, and so writes to
    // the same memory.
    auto segment = core::SharedMemory::Open(scheduler.SegmentName());
    ASSERT_TRUE(segment);
    // The number of places passed here must be the scheduler's own, 1, because the layout depends
    // on it.
    auto shared = *ViewConvertSlots(segment->Data(), segment->Size(), 1);
    // Replaces the token that ties the status slot to its group, so the report posted next no
    // longer belongs to it.
    shared.statuses[0].context = 0;
    ASSERT_TRUE(PostReport(shared.statuses[0], 1, 0, 1));
    // The gate opens after the report is posted, so the report is already waiting when the
    // converter exits.
    std::ofstream(gate) << "";
    RingDoorbell(*shared.header);
    // Waits on Running() alone: the dropped report leaves Finished() at 0.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !scheduler.Running(); }));
    EXPECT_TRUE(recorder.ends.empty());
    // Though dropped, the report must have been taken out of its slot, or it would block the next
    // one there.
    EXPECT_EQ(TakeReport(shared.statuses[0]), std::nullopt) << "acknowledged";
    EXPECT_EQ(scheduler.FindFreeSlot(1), 0);
}

TEST(ConvertScheduler, EverySchedulerHasItsOwnPrivateSegmentUnlinkedAtItsEnd) {
    // Declared outside the block, so the names can still be looked up after both schedulers are
    // gone.
    std::string first;
    std::string second;
    {
        ConvertScheduler one(kConverter, 4);
        ConvertScheduler two(kConverter, 4);
        ASSERT_TRUE(one.MapSharedMemory());
        ASSERT_TRUE(two.MapSharedMemory());
        first = one.SegmentName();
        second = two.SegmentName();
        EXPECT_NE(first, second);
        struct stat status {};
        // On Linux a POSIX shared memory object appears under /dev/shm. The segment name begins
        // with its own slash.
        ASSERT_EQ(stat(("/dev/shm" + first).c_str(), &status), 0);
        // Read and write for the owner alone, so other users cannot open the segment.
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        // The size for four places: 1048 bytes before the first task, four tasks of 4504 bytes and
        // 80 bytes more make 19144. A change to the shared layout shows up here.
        EXPECT_EQ(status.st_size, 19144);
    }
    // Leaving the block destroyed both schedulers, and their segments' names must go with them;
    // otherwise the memory would stay allocated after the program ends.
    EXPECT_FALSE(fs::exists("/dev/shm" + first));
    EXPECT_FALSE(fs::exists("/dev/shm" + second));
}

}  // namespace
