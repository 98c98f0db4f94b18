// The older forms of the reader and search bases that the record-file family
// is written against. They derive from the common bases, so the export layer
// keeps one kind of handle and one kind of search object; they add the wave
// format setter, the folder scan behind ZIDERO_CheckFolder and a grouping of
// their own (same time of day first, then within 6 seconds, no size limit,
// a group with a file that does not open is dropped).
#pragma once

#include <vector>

#include "media_source/rec_file.h"
#include "media_source/rec_search.h"

namespace avsrcrec {

class CRecFile : public ::CRecFile {
public:
    // `frameBytes` becomes 8192 for audio type 4, else 1280; the average
    // byte rate is left as it was.
    virtual void SetWaveFormat(int audioType, int channels, int samplesPerSec, int bitsPerSample);
};

class CRecSearch : public ::CRecSearch {
public:
    static constexpr int kGroupToleranceSeconds = 6;

    // Walks `folder` (taken as it is) and its day subfolders for the first
    // record file that opens, copying out its terminal texts and input names:
    // 0, or 1 when none opens.
    virtual int ScanFolder(const char* folder, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                           ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames);
    int CheckFolder(const char* folder, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                    ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames) override;
    virtual void EmptyHook() {}

    // The group header of the first file with a length (or the last file):
    // start (the file's, or the name's time when the file has none), length,
    // alarm flag, input names. False, dropping the group, when a file of it
    // does not open or it has no file.
    virtual bool FillGroupInfo(ZIDERO_FILE_GROUP* group);
    // One record per record file of `folder` matching `pattern`, in listing
    // order, each logged.
    virtual void ListFiles(const char* folder, const char* pattern, std::vector<ZIDERO_FILE_RECORD>& records);
    // Moves the records still free that join the group of `candidates[0]`.
    virtual void MatchGroupFiles(const std::vector<ZIDERO_FILE_RECORD>& records, std::vector<bool>& taken,
                                 std::vector<ZIDERO_FILE_RECORD>& candidates);
    // The groups of one pattern of `folder`, each handed to the callback.
    void SearchPattern(const char* folder, const char* pattern, void* user, ZIDERO_GROUP_CALLBACK callback);
};

}  // namespace avsrcrec
