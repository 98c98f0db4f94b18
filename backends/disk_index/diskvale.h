// The interface of the disk-index library: the records that cross it and the
// VideoIndexManager calls. A recorder's disks (each holding "reclog.bin" and
// its numbered data files) load once into a manager, which then answers day,
// file, section, event and free-space queries from any thread; every call
// holds the manager's lock. Queries add to the caller's lists and never
// empty them. Nothing here writes to a disk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "backends/disk_index/my_list.h"
#include "platform/core/export.h"

class CRecVideoIndex;

// One recording file of a disk (one entry of its index).
struct _file_info_st {
    uint16_t fileIndex;   // entry number = data-file number
    uint16_t diskNumber;
    uint32_t reserved0;
    uint32_t entryFlags;
    uint32_t entryValue;
    uint32_t channel;  // 0-based
    uint32_t startTime;
    uint32_t endTime;  // 0 or below startTime while being written
    uint8_t reserved[36];
};
static_assert(sizeof(_file_info_st) == 64);
static_assert(offsetof(_file_info_st, entryFlags) == 8);
static_assert(offsetof(_file_info_st, startTime) == 20);
static_assert(offsetof(_file_info_st, reserved) == 28);

struct _event_index_info_st {
    uint16_t fileIndex;
    uint16_t diskNumber;
    uint32_t typeBits;
    uint32_t channel;
    uint32_t startTime;
    uint32_t endTime;
    uint8_t reserved[36];  // always zero
};
static_assert(sizeof(_event_index_info_st) == 56);
static_assert(offsetof(_event_index_info_st, startTime) == 12);
static_assert(offsetof(_event_index_info_st, reserved) == 20);

struct _tarvik_date {
    uint8_t day;    // of month
    uint8_t month;  // 1..12
    uint16_t year;
    uint32_t dayTime;  // local midnight, seconds since 1970
};
static_assert(sizeof(_tarvik_date) == 8);
static_assert(offsetof(_tarvik_date, dayTime) == 4);

struct _sectionInfo_st {
    uint32_t startTime;
    uint32_t endTime;
};
static_assert(sizeof(_sectionInfo_st) == 8);

#pragma pack(push, 1)
struct _PartitionLogInfo_st {
    uint8_t unused[2];
    uint8_t diskNumber;  // 0..19
};
#pragma pack(pop)
static_assert(sizeof(_PartitionLogInfo_st) == 3);
static_assert(offsetof(_PartitionLogInfo_st, diskNumber) == 2);

// One local day of a channel and the entry numbers recorded on it, ascending.
// The day list that holds it frees `files`; nothing copies it out of there.
struct _date_info {
    uint32_t dayTime;
    CMyList<unsigned short>* files;
};

// The largest payload a frame may have: a caller's payload buffer holds at
// least this many bytes, and nothing writes more into it.
inline constexpr uint32_t kDiskvalePayloadMax = 0x80000;

// One frame handed out by the data-file reader and the MultiChn calls.
struct _frame_info_av {
    uint32_t frameType;  // 1 video, 2 audio, 3 information, 0 unknown; 4, 5, 6 parameter blocks
    uint32_t keyFlag;    // 0 only for a non-key video frame
    uint32_t width;
    uint32_t height;
    uint32_t size;
    uint8_t* payload;  // the caller's buffer of kDiskvalePayloadMax bytes
    uint64_t timestampUs;
    uint8_t unused[16];
    uint32_t channel;
    uint32_t frameStatus;  // 2 read normally, 8 the channel could not advance past it
};

// One loaded disk of a manager, which owns `index`.
struct _PartitionIndexInfo_st {
    uint8_t valid;
    uint8_t diskNumber;
    CRecVideoIndex* index;
};

// A manager over disk i of `root` for each of the `count` partitions; `root`
// is a drive letter ("E:") or a folder (a disk set, or a partition's mount
// folder). The partitions are not read. 0 only when the manager cannot be
// made; disks that fail to load are left out.
CORVANE_EXPORT unsigned long VideoIndexManagerInitial(_PartitionLogInfo_st* partitions,
                                                      unsigned char count, const char* root);
// The same over root/Tarvik<nn>/, nn the third byte of each partition, each
// index checked against `channelCount`.
CORVANE_EXPORT unsigned long VideoIndexManagerInitial(_PartitionLogInfo_st* partitions,
                                                      unsigned char count, const char* root,
                                                      unsigned char channelCount);
// Loads further disks of the manager's root; at the first failure the disks
// of this call are dropped again and false is returned.
CORVANE_EXPORT bool VideoIndexManagerAddDisk(unsigned long handle,
                                             _PartitionLogInfo_st* partitions,
                                             unsigned char count);
// Adds each recorded local day once, ascending; always 0.
CORVANE_EXPORT int VideoIndexManagerGetDateInfo(unsigned long handle, CMyList<_tarvik_date>& days);
// Files overlapping [start, end) of the channels in the mask, into
// lists[channel] by start; the number added.
CORVANE_EXPORT int VideoIndexManagerGetFileInfo(unsigned long handle, unsigned int channelMask,
                                                unsigned int start, unsigned int end,
                                                CMyList<_file_info_st>* lists, unsigned char n);
// Recorded sections overlapping [start, end); disk selector 0 passes over
// disk 9, 3 takes only disk 9, others take every disk.
CORVANE_EXPORT int VideoIndexManagerGetSectionInfo(unsigned long handle,
                                                   unsigned long long channelMask,
                                                   unsigned int start, unsigned int end,
                                                   CMyList<_sectionInfo_st>* lists,
                                                   unsigned char n, unsigned char diskSelector);
CORVANE_EXPORT int VideoIndexManagerGetEventInfo(unsigned long handle,
                                                 unsigned long long channelMask,
                                                 unsigned int typeMask, unsigned int start,
                                                 unsigned int end,
                                                 CMyList<_event_index_info_st>* lists,
                                                 unsigned char n);
// Free data-file slots × 128 of the disks numbered first .. first + count - 1.
CORVANE_EXPORT unsigned int VideoIndexManagerGetDiskFreeSpace(unsigned long handle,
                                                              unsigned char firstDisk,
                                                              unsigned char diskCount);
CORVANE_EXPORT void VideoIndexManagerDestory(unsigned long handle);
CORVANE_EXPORT int add(int a, int b);

// Multi-channel frame reading over a manager: one slot per channel, frames
// handed out in time order. A reader is used by one thread at a time.
CORVANE_EXPORT unsigned long MultiChnReadInital(long slotCount, unsigned long manager);
// Channels of `channels` in list order into slots 0.., over [start, end)
// seconds: 0 reading (mask bit c per readable channel c), 1 more channels
// than slots, 2 nothing readable, 3 start not before end.
CORVANE_EXPORT int MultiChnStartRead(unsigned long handle, unsigned int start, unsigned int end,
                                     const CMyList<unsigned long>& channels,
                                     unsigned long long& mask, const char* root);
CORVANE_EXPORT void MultiChnStopRead(unsigned long handle);
// The handle is invalid afterwards.
CORVANE_EXPORT void MultiChnQuit(unsigned long handle);
CORVANE_EXPORT int MultiChnSetCurTime(unsigned long handle, bool forward, unsigned int t,
                                      unsigned long long& mask);
// 0, or 2 when no frame; frame.payload holds kDiskvalePayloadMax bytes.
CORVANE_EXPORT int MultiChnGetNextFrame(unsigned long handle, _frame_info_av& frame,
                                        bool forward);
// The next frame's type and channel, nothing read.
CORVANE_EXPORT int MultiChnGetNextFrameType(unsigned long handle, _frame_info_av& frame,
                                            bool forward);
// The next key frame `step` key frames on (or back).
CORVANE_EXPORT int MultiChnGetKeyFrame(unsigned long handle, _frame_info_av& frame, long step,
                                       bool forward);
