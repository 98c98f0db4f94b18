// The real TarvikConvert started as the player starts it, over a real
// segment: refused command lines and segments, a bad task, an abort, and
// conversions of demo recordings read back with ffprobe.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "outside/tarvikconvert/include/convert_mapping.h"
#include "outside/tarvikconvert/include/convert_reports.h"
#include "outside/tarvikconvert/include/convert_task.h"
#include "outside/tarvikconvert/include/converter_arguments.h"
#include "outside/tarvikconvert/include/converter_secrets.h"
#include "platform/core/child_process.h"
#include "tests/fixtures/demo_recordings/demo_recordings.h"
#include "tests/outside/tarvikconvert/test_segment.h"
#include "tests/support/test_home.h"
#include "tests/support/tool_run.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using convertertest::TestSegment;

const std::string kConverter = std::string(CORVANE_BIN_DIR) + "/TarvikConvert";

// Gives -1 both when the wait runs out and when a signal ended the child, so neither can pass for
// one of the exit codes the tests expect.
int ExitCode(core::ChildProcess& child) {
    if (!child.WaitExit(120000)) return -1;
    const int status = *child.Status();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The player's side of one segment.
class Player {
public:
    // The view is taken with the same number of places the segment was made for, since a different
    // number finds no slots. The module name and limits go into the header, which the places
    // share, so they must be set before a converter starts.
    explicit Player(int places) : segment_(places) {
        slots_ = *ViewConvertSlots(segment_.Player().Data(), segment_.Player().Size(), places);
        std::strcpy(reinterpret_cast<char*>(slots_.header->openParam), "avsrc_multi.so");
        slots_.header->maxIFrame = 25;
        slots_.header->frameGapLimit = 300000;
    }

    ConvertSlots& Slots() { return slots_; }
    TestSegment& Segment() { return segment_; }

    // The slot is filled, marked in use and its status reset before the process starts, because
    // the converter may read them as soon as it runs. The status token is place + 1, so place 0
    // gets 1.
    std::optional<core::ChildProcess> Start(int place, const ConvertTask& task, const ConverterSecrets& secrets = {}) {
        EXPECT_TRUE(WriteTask(slots_.tasks[place], task));
        SetSlotInUse(slots_.tasks[place], 1);
        ResetStatus(slots_.statuses[place], place + 1);
        return StartRaw(FormatConverterArguments(segment_.Name(), slots_.places, place), secrets);
    }

    // Starts the program with any command line, without touching the slots. The secrets go through
    // a pipe that becomes its standard input, which keeps them out of both the arguments and the
    // segment.
    std::optional<core::ChildProcess> StartRaw(const std::vector<std::string>& argv,
                                               const ConverterSecrets& secrets = {}) {
        int ends[2];
        // Close-on-exec keeps the child from inheriting the write end. If it held one itself, its
        // input would not end when the player closes the other.
        if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
        auto child = core::ChildProcess::Start(kConverter, argv, ends[0]);
        close(ends[0]);
        const std::string bytes = *EncodeConverterSecrets(secrets);
        EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // Ends the converter's input after the one record.
        close(ends[1]);
        return child;
    }

    // Every report of the place up to and with its end, acknowledged as the
    // player does; stops early when the converter is gone without one.
    std::vector<ConvertReport> Collect(int place, core::ChildProcess& child) {
        std::vector<ConvertReport> reports;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < deadline) {
            // Read before looking for a report, so that a ring arriving between the look and the
            // wait below is not slept through.
            const int32_t seen = DoorbellCount(*slots_.header);
            if (const auto report = TakeReport(slots_.statuses[place])) {
                reports.push_back(*report);
                // Frees the status slot, which the converter needs before it can post the next
                // report.
                AckReport(slots_.statuses[place]);
                if (report->done == 1) break;
                continue;
            }
            // The converter may have posted its last report and exited after the look above. The
            // second look catches that: with a report waiting, the loop goes round again and takes
            // it.
            if (child.TryReap() && !TakeReport(slots_.statuses[place])) break;
            // The limited wait lets the loop notice a converter that went away without ringing.
            WaitDoorbell(*slots_.header, seen, 200);
        }
        return reports;
    }

private:
    TestSegment segment_;
    ConvertSlots slots_;
};

// The recordings are made on the first call and shared by the later ones: two channels, one slot
// of four seconds. Ranges in the tests therefore stay within 0 to 4000 ms.
std::string DemoDay() {
    static const std::string day = [] {
        const std::string root = testsupport::HomeRoot() + "/demo";
        demo::DemoOptions options;
        options.channels = 2;
        options.slotCount = 1;
        options.slotSeconds = 4;
        std::string error;
        EXPECT_TRUE(demo::WriteDemoRecordings(root, options, error)) << error;
        return root + "/2016-03-05/";
    }();
    return day;
}

// The tests share this one folder, so a test that checks its contents also sees what others left
// there.
std::string OutputFolder() {
    const std::string folder = testsupport::HomeRoot() + "/converted/";
    fs::create_directories(folder);
    return folder;
}

// Uses both demo channels, or just the first when both is false. Sound comes from channel 0, which
// is in the task either way.
ConvertTask DemoTask(const std::string& output, int startMs, int endMs, bool both = true) {
    ConvertTask task;
    task.paths = {DemoDay() + "H20160305-100000P1N110.264"};
    task.channels = {0};
    if (both) {
        task.paths.push_back(DemoDay() + "H20160305-100000P1N210.264");
        task.channels.push_back(1);
    }
    task.soundChannel = 0;
    task.startMs = startMs;
    task.endMs = endMs;
    task.output = output;
    return task;
}

TEST(ConverterProgram, BadArgumentsOffsetsAndSegmentsExitTwoAndWriteNothing) {
    Player player(2);
    // Place 1 holds a good task marked in use, so in the cases that name this segment a converter
    // that accepted the command line would have something to convert.
    ASSERT_TRUE(WriteTask(player.Slots().tasks[1], DemoTask(OutputFolder() + "never.mp4", 0, 1000)));
    SetSlotInUse(player.Slots().tasks[1], 1);
    // A copy of the whole segment, compared at the end to show that no report, doorbell or flag
    // was written.
    const std::string before(reinterpret_cast<char*>(player.Segment().Player().Data()),
                             player.Segment().Player().Size());

    TestSegment loose(2);
    // On Linux a shared memory object is a file below /dev/shm. Mode 0644 lets other users read
    // it, and the converter must refuse it although its layout and arguments are right.
    ASSERT_EQ(chmod(("/dev/shm" + loose.Name()).c_str(), 0644), 0);
    const std::string name = player.Segment().Name();
    // For place 1 of two the right numbers are 1048 + 4504 = 5552 for the task, 1048 + 2 * 4504 =
    // 10056 for the status area, 20 for its status and 40 for the area's length. 5556 is 4 bytes
    // into the slot, and 14560 with 60 describes three places.
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"no arguments", {"TarvikConvert"}},
        {"a number missing", {"TarvikConvert", name, "5552", "10056", "20"}},
        {"not a number", {"TarvikConvert", name, "5552", "10056", "2O", "40"}},
        {"inside a slot", {"TarvikConvert", name, "5556", "10056", "20", "40"}},
        {"another place's status", {"TarvikConvert", name, "5552", "10056", "0", "40"}},
        {"more places than the segment", {"TarvikConvert", name, "5552", "14560", "20", "60"}},
        {"no such segment", {"TarvikConvert", name + "-gone", "5552", "10056", "20", "40"}},
        {"a segment others may read", FormatConverterArguments(loose.Name(), 2, 1)},
    };
    for (const auto& [what, argv] : cases) {
        auto child = player.StartRaw(argv);
        ASSERT_TRUE(child) << what;
        EXPECT_EQ(ExitCode(*child), 2) << what;
    }
    EXPECT_EQ(before, std::string(reinterpret_cast<char*>(player.Segment().Player().Data()),
                                  player.Segment().Player().Size()));
    EXPECT_FALSE(fs::exists(OutputFolder() + "never.mp4"));
}

// The one report of a converter whose task failed, its end {1, 1}, and its
// exit with 1; nullopt (a test failure) otherwise.
std::optional<ConvertReport> FailedEnd(Player& player, int place, core::ChildProcess& child) {
    const auto reports = player.Collect(place, child);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(ExitCode(child), 1);
    // Leaves before reports[0] is touched, which would be out of range for an empty list.
    if (reports.size() != 1) return std::nullopt;
    EXPECT_EQ(reports[0].done, 1);
    EXPECT_EQ(reports[0].state, 1);
    EXPECT_EQ(reports[0].value, 1);
    return reports[0];
}

TEST(ConverterProgram, ABadTaskEndsWithAFailureAndAFreedPlaceAbortsUntouched) {
    Player player(2);
    // WriteTask accepts a relative output because it checks only what fits the fields. The
    // converter refuses it when it reads the task, so the failure comes back as a report.
    auto relative = DemoTask("converted/relative.mp4", 0, 1000);
    auto child = player.Start(0, relative);
    ASSERT_TRUE(child);
    const auto end = FailedEnd(player, 0, *child);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->context, 1) << "the player's token is left as it was";
    EXPECT_EQ(SlotInUse(player.Slots().tasks[0]), 1) << "the player frees the place";

    const std::string output = OutputFolder() + "freed.mp4";
    ASSERT_TRUE(WriteTask(player.Slots().tasks[1], DemoTask(output, 0, 4000)));
    // Started through StartRaw, as Start would mark the place in use. The task itself is good, so
    // the cleared flag alone makes the converter leave, with exit code 3 and without a report.
    ResetStatus(player.Slots().statuses[1], 2);
    SetSlotInUse(player.Slots().tasks[1], 0);
    auto freed = player.StartRaw(FormatConverterArguments(player.Segment().Name(), 2, 1));
    ASSERT_TRUE(freed);
    EXPECT_EQ(ExitCode(*freed), 3);
    EXPECT_FALSE(TakeReport(player.Slots().statuses[1]));
    EXPECT_TRUE(fs::is_empty(OutputFolder()) || !fs::exists(output));
}

// The converter reaches the files through the engine and the modules: a
// FIFO under a recording's name fails the task at once instead of holding
// the converter in its open. ExitCode's wait is the watchdog.
TEST(ConverterProgram, AFifoUnderEachFamilysNameFailsTheTaskAtOnce) {
    // Each name is paired with the module that is to open it, so every module's own way of opening
    // files is tried.
    const std::vector<std::pair<const char*, const char*>> families = {
        {"avsrc_multi.so", "H20160305-101500P1N110.264"}, {"avsrc_multi.so", "H20160305-101500P1N110.avi"},
        {"avsrc_multi.so", "H20160305-101500P1N110.wav"}, {"avsrc_rec.so", "F10150000010_rec.asf"},
        {"avsrc_krv.so", "H20240115-101500N0000F.krv"},
        {"avsrc_h264.so", "ch0-01-101500-000000-000000.h264"},
    };
    const std::string folder = testsupport::HomeRoot() + "/fifo_tasks/";
    fs::create_directories(folder);
    for (const auto& [module, name] : families) {
        SCOPED_TRACE(name);
        const std::string path = folder + name;
        // Opening a FIFO for reading normally blocks until someone opens it for writing, and here
        // nobody does.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        Player player(1);
        // Replaces the name the constructor put there; this has to happen before Start.
        std::strcpy(reinterpret_cast<char*>(player.Slots().header->openParam), module);
        ConvertTask task = DemoTask(OutputFolder() + "fifo.mp4", 0, 1000, false);
        task.paths = {path};
        auto child = player.Start(0, task);
        ASSERT_TRUE(child);
        EXPECT_TRUE(FailedEnd(player, 0, *child));
        EXPECT_FALSE(fs::exists(OutputFolder() + "fifo.mp4"));
    }
}

// True while `pid` sits in a read of its standard input.
bool ReadsItsInput(pid_t pid) {
    // Linux shows the number of the system call a process is blocked in, followed by its arguments
    // in hex. For a process that is running, the file holds a word instead, so reading the number
    // fails and the answer is false, as it is when the process is gone.
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string firstArgument;
    return static_cast<bool>(syscall >> number >> firstArgument) && number == SYS_read && firstArgument == "0x0";
}

// The player dies while its converter waits for its keys, before the engine
// opens anything; nobody will ever write them, since this test holds the
// other end. The converter must leave on its own. A shell stands in for the
// player, and this test is the reaper the converter is handed to, so it can
// collect it; the wait is the watchdog.
TEST(ConverterProgram, AConverterLeavesWhenItsPlayerDiesBeforeItsConversionRuns) {
    Player player(1);
    ASSERT_TRUE(WriteTask(player.Slots().tasks[0], DemoTask(OutputFolder() + "orphan.mp4", 0, 1000)));
    SetSlotInUse(player.Slots().tasks[0], 1);
    ResetStatus(player.Slots().statuses[0], 1);
    // Makes this process the new parent of orphaned descendants. Without it the converter would
    // pass to another reaper when the shell's process dies, and waitpid below could not collect
    // it.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int keys[2];
    // Close-on-exec keeps the write end in this process alone, so the converter's read gets
    // neither data nor an end.
    ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);
    const std::string pidFile = testsupport::HomeRoot() + "/orphan.pid";
    // A shell without job control gives background commands an empty input, so the script saves
    // its own as descriptor 3, hands it back to the converter and closes the spare copy. It then
    // writes the converter's process number to the file. The final exec turns the shell into sleep
    // under the same process number, so killing that process kills the converter's parent.
    std::vector<std::string> argv = {"sh", "-c",
                                     "exec 3<&0; \"$0\" \"$@\" <&3 3<&- & echo $! > " + pidFile + "; exec sleep 600",
                                     kConverter};
    // "$0" is the converter's path; its own first argument, the program name, is left out.
    const std::vector<std::string> arguments = FormatConverterArguments(player.Segment().Name(), 1, 0);
    argv.insert(argv.end(), arguments.begin() + 1, arguments.end());
    auto stand = core::ChildProcess::Start("/bin/sh", argv, keys[0]);
    close(keys[0]);
    ASSERT_TRUE(stand);
    pid_t converter = 0;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        // The file may be missing or still empty at first; the number then fails to read and the
        // wait tries again.
        std::ifstream file(pidFile);
        return static_cast<bool>(file >> converter) && converter > 0;
    }));
    // Waits until the converter is blocked on its keys, so the player's death falls exactly in
    // that moment.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ReadsItsInput(converter); }));

    stand->Signal(SIGKILL);
    EXPECT_TRUE(stand->WaitExit(60000));
    int status = 0;
    // Polls without blocking, so a converter that stays cannot hang the test.
    const bool left = testsupport::WaitUntil([&] { return waitpid(converter, &status, WNOHANG) == converter; });
    if (!left) {
        // Ends and collects a converter that stayed, so it does not outlive the test.
        kill(converter, SIGKILL);
        waitpid(converter, &status, 0);
    }
    EXPECT_TRUE(left);
    // The same exit code as for a place that was freed before the converter ran.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    // Closed only now: closing it earlier would have ended the converter's input and given it
    // another cause to leave.
    close(keys[1]);
    // Undone because the setting belongs to the whole process and would affect later tests.
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_FALSE(fs::exists(OutputFolder() + "orphan.mp4"));
}

TEST(ConverterProgram, TwoConvertersWriteMp4AndAviFilesOfTheirRanges) {
    Player player(2);
    struct Job {
        std::string output;
        ConvertTask task;
        double seconds;
    };
    const std::string folder = OutputFolder();
    ConverterSecrets secrets;
    secrets.userName = "operator";
    std::array<uint8_t, 40> key{};
    std::memcpy(key.data(), "secret", 6);
    secrets.keys = {key};
    std::vector<Job> jobs = {
        {folder + "both.mp4", DemoTask(folder + "both.mp4", 0, 4000), 4.0},
        {folder + "narrow.mp4", DemoTask(folder + "narrow.mp4", 1000, 2500), 1.5},
        {folder + "one.avi", DemoTask(folder + "one.avi", 0, 3000, false), 3.0},
    };
    // Two jobs at a time, one for each place: the first round runs both MP4 jobs side by side, and
    // the second runs the AVI job on place 0, which is thereby used again.
    for (size_t i = 0; i < jobs.size(); i += 2) {
        std::vector<core::ChildProcess> children;
        for (size_t k = i; k < jobs.size() && k < i + 2; ++k) {
            auto child = player.Start(static_cast<int>(k - i), jobs[k].task, secrets);
            ASSERT_TRUE(child);
            children.push_back(std::move(*child));
        }
        for (size_t k = 0; k < children.size(); ++k) {
            // The places are drained one after the other. Meanwhile the second converter's report
            // stays in its own status slot until its turn comes.
            const auto reports = player.Collect(static_cast<int>(k), children[k]);
            ASSERT_FALSE(reports.empty());
            EXPECT_EQ(reports.back().done, 1);
            EXPECT_EQ(reports.back().value, 0) << jobs[i + k].output;
            // Every report before the end is plain progress with state 0.
            for (size_t r = 0; r + 1 < reports.size(); ++r) EXPECT_EQ(reports[r].state, 0);
            EXPECT_EQ(ExitCode(children[k]), 0);
        }
    }
    for (const Job& job : jobs) {
        const auto probe = testsupport::RunTool({"ffprobe", "-v", "error", "-show_entries",
                                                 "format=duration:stream=codec_name,codec_type", "-of",
                                                 "default=nw=1", job.output});
        EXPECT_EQ(probe.exitCode, 0) << job.output;
        // The engine's AVI sound track draws a G.726 parser complaint from ffprobe at times.
        if (job.output.ends_with(".mp4")) EXPECT_EQ(probe.err, "") << job.output;
        EXPECT_NE(probe.out.find("codec_name=h264"), std::string::npos) << probe.out;
        // The text is one key=value pair a line; the number starts 9 characters on, the length of
        // "duration=". For narrow.mp4 the range 1000 to 2500 ms must give about 1.5 seconds.
        const size_t at = probe.out.find("duration=");
        ASSERT_NE(at, std::string::npos) << probe.out;
        EXPECT_NEAR(std::stod(probe.out.substr(at + 9)), job.seconds, 0.1) << job.output;
    }
    // Built with an explicit length, so the search goes past the zero bytes and covers the whole
    // segment.
    const std::string segment(reinterpret_cast<char*>(player.Segment().Player().Data()),
                              player.Segment().Player().Size());
    EXPECT_EQ(segment.find("secret"), std::string::npos);
    const char* state = std::getenv("XDG_STATE_HOME");
    ASSERT_NE(state, nullptr);
    // Counted so that the search for the key cannot pass merely because there were no logs to look
    // through.
    int logs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(state)) {
        if (!entry.is_regular_file()) continue;
        ++logs;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("secret"), std::string::npos) << entry.path();
    }
    EXPECT_GT(logs, 0) << "the converters log";
    // Nothing but the three results may remain, so a leftover working file fails here, and so does
    // an output from an earlier test in the same home.
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "both.mp4" || name == "narrow.mp4" || name == "one.avi") << "left behind: " << name;
    }
}

}  // namespace
