// The base of every module's search object: the naming rules and the open
// factory of a family (virtual), and the folder walks every family shares:
// day folders, the check of a file or of a folder, the listing of a folder's
// recordings and the grouping of channel files by time. One object per
// module; the searches keep their state on the stack, so several may run at
// once.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "media_source/rec_file.h"
#include "media_source/zidero.h"

class CRecSearch {
public:
    CRecSearch() = default;
    virtual ~CRecSearch();
    CRecSearch(const CRecSearch&) = delete;
    CRecSearch& operator=(const CRecSearch&) = delete;

    // A new opened reader, or null with *result 1 (not opened) or 2
    // (protected, `checkKey` set, no key fits). May throw, as constructing
    // or opening a reader may.
    virtual CRecFile* OpenRecFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount,
                                  int checkKey, int* result) = 0;
    // Where the recording name begins in `path`, or null when the name
    // follows no rule of the family.
    virtual const char* GetFileBaseName(const char* path) = 0;
    // 1 when channels were appended.
    virtual int GetChannelList(const char* path, std::vector<int>& channels) = 0;
    virtual int IsAlarmFile(const char* path) = 0;
    // 1 when the time was read from the name.
    virtual int GetFileTime(const char* path, SYSTEMTIME* time) = 0;
    // 1 when the record type was read from the name.
    virtual int GetFileType(const char* path, int* type) = 0;

    // The family's searches behind ZIDERO_SearchFile, ZIDERO_SearchMatchFile
    // and ZIDERO_SearchEvent. Callbacks run before these return.
    virtual int SearchFile(const char* folder, void* user, ZIDERO_GROUP_CALLBACK callback) = 0;
    // 1 when no file was found.
    virtual int SearchMatchFile(const char* path, void* user, ZIDERO_GROUP_CALLBACK callback) = 0;
    virtual int SearchEvent(const char* folder, void* user, ZIDERO_EVENT_CALLBACK callback) = 0;

    // One callback per day folder of `root` (a folder with its trailing
    // separator), in name order. 0.
    int SearchDay(const char* root, void* user, ZIDERO_DAY_CALLBACK callback);
    // 1 for a path without a recording name; else the check of its first
    // channel.
    int CheckFile(const char* path, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                  ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames);
    // Walks `folder` (each '?' read as '/') and its day folders for the first
    // file that opens: 0, or 2 when the last file checked was refused, or 1.
    // A family with a folder check of its own puts it here.
    virtual int CheckFolder(const char* folder, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                    ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames);
    // Opens and closes the file, copying its terminal texts and input names
    // on 0. Every exception is caught, logged and gives 1.
    int CheckOneFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey,
                     ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames);

    // "yyyy-mm-dd" with anything after the day's two digits, 1970..2050.
    // Fills year, month and day of `day`.
    static bool ParseDayFolderName(const char* name, ZIDERO_DAY_INFO* day);

    // One record per channel of every file of `folder` matching `pattern`
    // that has a recording name, in name order. A path too long for the
    // record is left out with a log line.
    void ListFiles(const char* folder, const char* pattern, std::vector<ZIDERO_FILE_RECORD>& records);
    // Start, longest duration, alarm flag and input names of a group whose
    // paths, channels and count are set; false when no file could be read.
    bool FillGroupInfo(ZIDERO_FILE_GROUP* group);
    // One callback per time slot of the files of `folder` matching `pattern`,
    // each slot at most `limit` files. 0.
    int SearchFileByTime(const char* folder, const char* pattern, void* user, ZIDERO_GROUP_CALLBACK callback,
                         size_t limit = kGroupLimit);

    // The most files one time slot of the base's grouping takes.
    static constexpr size_t kGroupLimit = 9;

protected:
    // Whether a record's time joins the group of the seed's.
    using TimeMatch = bool (*)(const SYSTEMTIME& record, const SYSTEMTIME& seed);
    // Moves into the group of candidates[0] the records still free (not
    // `taken`) whose channel it lacks: first those whose time is `same` as
    // the seed's, then, while the group holds fewer than 4, those `near` it.
    // Each pass keeps listing order and stops once the group holds `limit`.
    static void MatchGroupFilesBy(const std::vector<ZIDERO_FILE_RECORD>& records, std::vector<bool>& taken,
                                  std::vector<ZIDERO_FILE_RECORD>& candidates, size_t limit, TimeMatch same,
                                  TimeMatch near);
    // The grouping steps of SearchFileByTime: MatchGroupFilesBy with the
    // same clock time, then within the tolerance.
    static void MatchGroupFiles(const std::vector<ZIDERO_FILE_RECORD>& records, std::vector<bool>& taken,
                                std::vector<ZIDERO_FILE_RECORD>& candidates, size_t limit);

    using GroupMatcher = std::function<void(const std::vector<ZIDERO_FILE_RECORD>& records,
                                            std::vector<bool>& taken, std::vector<ZIDERO_FILE_RECORD>& candidates)>;
    using GroupFiller = std::function<bool(ZIDERO_FILE_GROUP* group)>;
    // The groups of a search by time. Records move into groups in listing
    // order and a taken record is out of the list, so each record still free
    // seeds the next group; `match` joins the others to it, its files are
    // collected by channel, and it is handed to the callback when `fill`
    // takes it.
    static void ReportGroups(const std::vector<ZIDERO_FILE_RECORD>& records, const GroupMatcher& match,
                             const GroupFiller& fill, void* user, ZIDERO_GROUP_CALLBACK callback);
    // The first candidate of each channel 0..15, in channel order.
    static void CollectGroupFiles(const std::vector<ZIDERO_FILE_RECORD>& candidates, ZIDERO_FILE_GROUP* group);
    // Same hour, minute and second; the date is not compared.
    static bool SameClockTime(const SYSTEMTIME& a, const SYSTEMTIME& b);
    // Less than 4 seconds apart, either way.
    static bool WithinTolerance(const SYSTEMTIME& a, const SYSTEMTIME& b);

    struct FolderId {
        dev_t device;
        ino_t inode;
    };
    // The walk of CheckFolder over `folder` as it stands; `inside` holds the
    // folders walked into so far.
    int CheckFolderWalk(const std::string& folder, std::vector<FolderId>& inside, const ZIDERO_KEY* keys,
                        int keyCount, int checkKey, ZIDERO_TERMINAL_INFO* terminal, ZIDERO_IO_NAME* ioNames);

private:
    int FirstChannel(const char* path);
};
