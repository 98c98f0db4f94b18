// Shared parts of the engine tests: recordings of the test format in the
// test's home, folders of module links for hosts of their own, collecting
// callbacks and the log lines of the test process and its modules.
#pragma once

#include <string>
#include <vector>

#include "outside/zentho/include/avplay.h"
#include "media_source/zidero.h"

namespace enginetest {

// The test program's folder, which holds the test modules.
std::string ModuleFolder();

// A fresh folder `name` under the test home holding links to these files of
// the module folder; with its trailing '/'.
std::string LinkFolder(const std::string& name, const std::vector<std::string>& fileNames);

// Recordings of the test format under <home>/recordings/:
//   2016-03-05/  groups at 09:30:00 (channel 0), 10:00:00 (channels 0, 1),
//                11:00:00 (channel 0, alarm), and events.txt with 3 events
//   2016-03-06/  one group at 08:00:00
//   protected/   one file locked with the key "secret", with device texts
//                and input names
//   throws/      one file whose open throws std::runtime_error
struct Recordings {
    std::string root;  // every folder here ends in '/'
    std::string day1;
    std::string day2;
    std::string protectedFolder;
    std::string goodFile;       // day1, 10:00:00 channel 1
    std::string protectedFile;
    std::string throwingFile;
};
Recordings WriteRecordings();

// The keys the checks try on the protected recordings, the right one second.
inline const ZIDERO_KEY kKeys[] = {"wrong", "secret"};

// Open parameters naming the module to use.
PlayOpenParam Naming(const std::string& moduleName);

// What the searches of the test module find in day1: starts as "hh:mm:ss",
// with the channels of each group.
struct FoundGroup {
    std::string start;
    std::vector<int> channels;
    bool operator==(const FoundGroup&) const = default;
};
std::vector<FoundGroup> Day1Groups();
// "yyyy-mm-dd hh:mm:ss class code" of the events of day1.
std::vector<std::string> Day1Events();

// Collects what a search hands to its callback; pass the object as `user`.
struct Collected {
    std::vector<std::string> days;  // day folder paths
    std::vector<FoundGroup> groups;
    std::vector<std::string> events;
};
void CollectDay(const ZIDERO_DAY_INFO* day, void* user);
void CollectGroup(const ZIDERO_FILE_GROUP* group, void* user);
void CollectEvent(const ZIDERO_EVENT_INFO* event, void* user);

// Lines of the log files of the test's log folder whose names start with
// `filePrefix` ("" for all of them) that contain `text`.
int CountLogLines(const std::string& filePrefix, const std::string& text);
// Whether any file of the log folder holds `text` anywhere.
bool LogFolderContains(const std::string& text);

// Whether the thread `tid` of this process sleeps (waits on a lock, say).
bool ThreadSleeps(int tid);

}  // namespace enginetest
