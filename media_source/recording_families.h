// The recording families the player knows, each described once: the module
// that reads it, how early checks ask that module and how the module logs,
// and where the family's file extension appears in the program (the start
// file, the open dialog's filter, the association prompt and dialog, the
// desktop MIME type). Every list of families reads this table. A place that
// lists several families does so in its own order, kept in its column
// (1 first, 0 not listed there). Constant data; any thread.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "foundation/helpers/log_profile.h"

struct RecordingFamily {
    std::string_view module;       // stem of the module that reads it; "" when none does
    int rank;                      // checks ask modules in rising rank; 0 without a module
    const LogProfile* log;         // the module's log; null without a module
    std::string_view extension;    // with its dot, lower case; "" for recorder disks
    std::string_view mimeType;     // the desktop's type of the extension; the desktop
                                   // layer sits below this table and keeps the same
                                   // types, held equal by a test
    bool startFile;                // a command-line argument ending so is opened at start
    int openFilter;                // place in the open dialog's filter
    int associatedByPrompt;        // place in what the association prompt's OK associates
    int offeredForAssociation;     // place among the association dialog's fixed rows;
                                   // the start offers the prompt while one is not ours
};

// Specific families rank first: avsrc_multi is asked before avsrc_rec, which
// claims the same names, because it has the fuller reader and the match
// search. ".264" record files are read by both.
inline constexpr RecordingFamily kRecordingFamilies[] = {
    // module        rank  log                     ext      MIME type              start filter prompt dialog
    {"avsrc_disk",   1, &kDiskModuleLogProfile, "",      "",                    false, 0, 0, 0},
    {"avsrc_krv",    2, &kKrvModuleLogProfile,  ".krv",  "video/x-tarvik-krv",  true,  0, 0, 0},
    {"avsrc_h264",   3, &kAsfModuleLogProfile,  ".h264", "video/x-tarvik-h264", true,  3, 4, 4},
    {"avsrc_multi",  4, &kAsfModuleLogProfile,  ".avi",  "video/x-msvideo",     true,  1, 2, 1},
    {"avsrc_rec",    5, &kRecModuleLogProfile,  ".264",  "video/x-tarvik-264",  true,  2, 1, 2},
    {"",             0, nullptr,                ".grec", "video/x-tarvik-grec", true,  4, 3, 3},
    {"",             0, nullptr,                ".mp4",  "video/mp4",           false, 0, 0, 5},
};

// The family read by the module of `stem` (exact name); an unknown stem does
// not compile.
consteval const RecordingFamily& FamilyOfModule(std::string_view stem) {
    for (const RecordingFamily& family : kRecordingFamilies)
        if (family.module == stem) return family;
    throw "no recording family has this module";
}

// The extensions listed in `place` (one of the int columns), in its order.
inline std::vector<std::string_view> ExtensionsListedIn(int RecordingFamily::*place) {
    std::vector<const RecordingFamily*> listed;
    for (const RecordingFamily& family : kRecordingFamilies)
        if (family.*place != 0) listed.push_back(&family);
    std::sort(listed.begin(), listed.end(),
              [place](const RecordingFamily* a, const RecordingFamily* b) { return a->*place < b->*place; });
    std::vector<std::string_view> extensions;
    for (const RecordingFamily* family : listed) extensions.push_back(family->extension);
    return extensions;
}
