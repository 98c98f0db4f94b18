/*
 * Builds the folders and recordings the engine tests run on, and turns what the engine reports
 * into plain strings and vectors that tests compare with ==. WriteRecordings lays out a tree under
 * the test home: Fresh empties and creates each folder, and the Write overloads choose a file's
 * name and write its content. The expected values for the first day are spelled out in the text
 * forms the collecting callbacks produce, so recordings, expectations and callbacks must change
 * together. The log helpers read the log files anew on each call, so tests can compare counts
 * taken before and after a step.
 */
#include "tests/outside/zentho/engine_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/folder_listing.h"
#include "platform/core/folders.h"
#include "tests/fixtures/tst_recordings/tst_recording_builder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace enginetest {

PlayOpenParam Naming(const std::string& moduleName) {
    // The zeroed struct and the size minus one keep the last byte 0, so a name that is too long is
    // cut but still terminated.
    PlayOpenParam param{};
    strncpy(param.moduleName, moduleName.c_str(), sizeof param.moduleName - 1);
    return param;
}

namespace {

std::string LogFolder() { return core::StateDir() + "Log/"; }

std::string Clock(const SYSTEMTIME& time) {
    char text[32];
    snprintf(text, sizeof text, "%02u:%02u:%02u", time.wHour, time.wMinute, time.wSecond);
    return text;
}

// Takes a path without a trailing '/', which callers append to the result. mkdir creates one level
// only, so a parent must be made before its children. A failure is recorded in the test, and the
// path is still returned.
std::string Fresh(const std::string& path) {
    testsupport::RemoveTree(path);
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    return path;
}

TstRecordingSpec Recording(const SYSTEMTIME& start) {
    TstRecordingSpec spec;
    spec.description.start = start;
    spec.description.durationMs = 60000;
    spec.frames = VideoFrames(5, 5, 0, 40000);
    return spec;
}

std::string Write(const std::string& folder, const SYSTEMTIME& start, int channel, bool alarm,
                  const TstRecordingSpec& spec) {
    const std::string path = TstPath(folder, start, channel, alarm);
    EXPECT_TRUE(WriteTstRecording(path, spec)) << path;
    return path;
}

// Passes one start to both the file name and the description, so the two agree.
std::string Write(const std::string& folder, const SYSTEMTIME& start, int channel, bool alarm = false) {
    return Write(folder, start, channel, alarm, Recording(start));
}

SYSTEMTIME Day1(int hour, int minute, int second) { return MakeSystemTime(2016, 3, 5, hour, minute, second); }

}  // namespace

std::string ModuleFolder() { return core::ProgramFolder(); }

std::string LinkFolder(const std::string& name, const std::vector<std::string>& fileNames) {
    const std::string folder = Fresh(testsupport::HomeRoot() + "/" + name) + "/";
    // symlink succeeds even when its target doesn't exist, so a misspelt module name leaves a
    // dangling link and no failure here.
    for (const std::string& file : fileNames)
        EXPECT_EQ(symlink((ModuleFolder() + file).c_str(), (folder + file).c_str()), 0) << file;
    return folder;
}

Recordings WriteRecordings() {
    Recordings r;
    r.root = Fresh(testsupport::HomeRoot() + "/recordings") + "/";
    r.day1 = Fresh(r.root + "2016-03-05") + "/";
    r.day2 = Fresh(r.root + "2016-03-06") + "/";
    r.protectedFolder = Fresh(r.root + "protected") + "/";
    const std::string throws = Fresh(r.root + "throws") + "/";

    // Day 1 is written out of time order, 11:00 first and 09:30 last, so a search that merely kept
    // this order would not match Day1Groups.
    Write(r.day1, Day1(11, 0, 0), 0, true);
    Write(r.day1, Day1(10, 0, 0), 0);
    r.goodFile = Write(r.day1, Day1(10, 0, 0), 1);
    Write(r.day1, Day1(9, 30, 0), 0);
    // The second line ends in \r\n and the others in \n, so a reader has to accept both.
    // Day1Events repeats the three lines without their ends.
    testsupport::WriteFile(r.day1 + "events.txt",
                           "2016-03-05 09:31:00 1 2001\n2016-03-05 10:15:30 2 1003\r\n2016-03-05 11:00:05 3 3002\n");
    Write(r.day2, MakeSystemTime(2016, 3, 6, 8, 0, 0), 0);

    // This start must equal the one given to Write below, because this overload takes the name's
    // time and the description separately.
    TstRecordingSpec locked = Recording(Day1(12, 0, 0));
    locked.description.key = "secret";
    locked.description.hasTerminalInfo = true;
    strcpy(locked.description.terminalInfo.texts[0], "device");
    strcpy(locked.description.terminalInfo.texts[2], "vehicle");
    locked.description.hasIONames = true;
    strcpy(locked.description.ioNames.names[0], "door");
    strcpy(locked.description.ioNames.names[1], "brake");
    // The count has to match the number of names filled in above.
    locked.description.ioNames.count = 2;
    r.protectedFile = Write(r.protectedFolder, Day1(12, 0, 0), 0, false, locked);

    TstRecordingSpec throwing = Recording(Day1(13, 0, 0));
    throwing.description.testFlags = kTstOpenThrowsRuntimeError;
    r.throwingFile = Write(throws, Day1(13, 0, 0), 0, false, throwing);
    return r;
}

std::vector<FoundGroup> Day1Groups() { return {{"09:30:00", {0}}, {"10:00:00", {0, 1}}, {"11:00:00", {0}}}; }

std::vector<std::string> Day1Events() {
    return {"2016-03-05 09:31:00 1 2001", "2016-03-05 10:15:30 2 1003", "2016-03-05 11:00:05 3 3002"};
}

void CollectDay(const ZIDERO_DAY_INFO* day, void* user) { static_cast<Collected*>(user)->days.push_back(day->path); }

// Copies the channels out of the group, so the collected entry doesn't depend on the group after
// the callback returns. Only the time of day is kept, so groups of different days can compare
// equal.
void CollectGroup(const ZIDERO_FILE_GROUP* group, void* user) {
    static_cast<Collected*>(user)->groups.push_back(
        {Clock(group->start), std::vector<int>(group->channel, group->channel + group->count)});
}

// Rebuilds the line from the parsed fields, padded as in events.txt, so a wrongly parsed field
// shows up as different text.
void CollectEvent(const ZIDERO_EVENT_INFO* event, void* user) {
    char text[64];
    snprintf(text, sizeof text, "%04u-%02u-%02u %s %u %u", event->time.wYear, event->time.wMonth, event->time.wDay,
             Clock(event->time).c_str(), event->eventClass, event->code);
    static_cast<Collected*>(user)->events.push_back(text);
}

// Counts lines, not occurrences: a line holding the text twice adds one. A folder that gives no
// listing counts as 0.
int CountLogLines(const std::string& filePrefix, const std::string& text) {
    int count = 0;
    const auto entries = core::ListFolder(LogFolder(), filePrefix + "*");
    if (!entries) return 0;
    for (const core::FolderEntry& entry : *entries) {
        std::ifstream in(LogFolder() + entry.name, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (line.find(text) != std::string::npos) ++count;
        }
    }
    return count;
}

// Searches each file as a whole, so unlike in CountLogLines the text may span line ends.
bool LogFolderContains(const std::string& text) {
    const auto entries = core::ListFolder(LogFolder(), "*");
    if (!entries) return false;
    for (const core::FolderEntry& entry : *entries) {
        if (testsupport::ReadFile(LogFolder() + entry.name).find(text) != std::string::npos) return true;
    }
    return false;
}

// Takes the kernel's thread id, as gettid returns it, and gives a snapshot: any interruptible
// sleep counts, whatever its cause.
bool ThreadSleeps(int tid) {
    // A thread's name may itself contain ')', hence the search from the end. In "12 (a)b) S" the
    // last one is at index 7 and the state at index 9.
    const std::string stat = testsupport::ReadFile("/proc/self/task/" + std::to_string(tid) + "/stat");
    // "tid (name) S ...": the state follows the name's closing parenthesis.
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

}  // namespace enginetest
