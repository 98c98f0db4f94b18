/*
 * Plays one channel's files as a continuous sequence. StartRead fills the file list from the
 * manager and positions it through SeekTime; GetFrame and Seek then work on the open file, and
 * Seek crosses to neighbours through NextFile and PrevFile. Opening a file also loads its
 * parameter blocks and marks them pending, so GetFrame delivers them ahead of the frames. current_
 * points into the file list, so both are dropped together, and after Stop a new StartRead is
 * needed. The class takes no lock of its own.
 */
#include "backends/disk_index/single_chn_read.h"

#include <algorithm>
#include <cstring>

#include "backends/disk_index/disk_console.h"
#include "backends/disk_index/disk_folder.h"
#include "backends/disk_index/disk_time.h"
#include "backends/disk_index/rec_video_index_manager.h"

namespace {

// A data file's own range may start this much after its index entry.
constexpr int64_t kSingleChnStartSlack = 120;
// A file still being written counts as ending this long before now.
constexpr int64_t kSingleChnOpenEndLag = 60;

// Copies the bytes because the block need not be aligned for a 32-bit read; the value is taken in
// the host's byte order.
uint32_t SingleChnWord(const uint8_t* block, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, block + at, sizeof value);
    return value;
}

bool SingleChnAccepts(std::initializer_list<int> accepted, int result) {
    return std::find(accepted.begin(), accepted.end(), result) != accepted.end();
}

}  // namespace

// The handle is the manager's address as an integer. The manager is not owned and is used only in
// StartRead; a handle of 0 makes StartRead return 0.
CSingleChnRead::CSingleChnRead(unsigned long manager)
    : manager_(reinterpret_cast<CRecVideoIndexManager*>(manager)) {}

// Drops the previous playback first, so a failed start leaves nothing readable from the old one.
int CSingleChnRead::StartRead(uint32_t start, uint32_t end, uint32_t channel, const char* root) {
    Stop();
    root_ = root == nullptr ? "" : root;
    // The cached folders belong to the previous root.
    diskFolders_.clear();
    channel_ = channel;
    if (manager_ == nullptr || manager_->CollectChannelFiles(channel, start, end, files_) == 0 ||
        files_.Head() == nullptr)
        return 0;
    const _file_info_st& first = files_.Head()->data;
    const _file_info_st& last = files_.Tail()->data;
    if ((last.endTime != 0 && start >= last.endTime) || end <= first.startTime) {
        Clear();
        return 0;
    }
    // Moves the position up to the first file when the range begins in a gap: start 1000 with a
    // first file at 1200 seeks to 1200, not to the start edge.
    return SeekTime(true, std::max(start, first.startTime));
}

// Only builds the path; whether the file exists shows when OpenFile tries it. An empty folder
// result is cached as well, so that disk is not looked up again until the next StartRead.
void CSingleChnRead::SetFilePath(const _file_info_st& file) {
    auto known = diskFolders_.find(file.diskNumber);
    if (known == diskFolders_.end())
        known = diskFolders_.emplace(file.diskNumber, DiskFolder(root_, file.diskNumber)).first;
    const std::string& folder = known->second;
    const std::string name = DataFileName(file.fileIndex);
    const std::string found = folder.empty() ? "" : FindDiskEntry(folder, name, false);
    // When the search finds nothing, the plain joined path is used.
    m_filePath = found.empty() ? folder + name : found;
    DiskConsolePrintf("m_filePath ========= %s\n", m_filePath.c_str());
}

int CSingleChnRead::OpenFile(uint32_t t) {
    // Cleared first, so each failure below leaves the reader marked as closed. Enter depends on
    // this.
    fileOpen_ = false;
    reader_.Close();
    if (!reader_.Open(m_filePath.c_str())) {
        DiskConsolePrintf("%s --- %d ,m_cRecReader.Open is failed m_filePath = %s\n",
                          kSingleChnReadSource, __LINE__, m_filePath.c_str());
        return 0;
    }
    uint32_t start = 0;
    uint32_t end = 0;
    reader_.GetTimeRange(start, end);
    const int64_t fileEnd = end == 0 ? NowUtcSeconds() - kSingleChnOpenEndLag : int64_t{end};
    // Checks that the data file matches its index entry. For a file starting at 10000, an index
    // start of 9880 is accepted and 9879 is not. The first block must be valid too, since GetFrame
    // takes width and height from it.
    if (int64_t{t} < int64_t{start} - kSingleChnStartSlack || int64_t{t} >= fileEnd ||
        !reader_.BlockValid(1)) {
        reader_.Close();
        return 0;
    }
    reader_.GetVideoBlock(videoBlock_);
    pending_[0] = true;
    // The second and third blocks are optional; a missing or unreadable one is just not handed
    // out.
    pending_[1] = reader_.BlockValid(2) && reader_.GetAudioBlock(audioBlock_) == 0;
    pending_[2] = reader_.BlockValid(3) && reader_.GetThirdBlock(thirdBlock_) == 0;
    fileOpen_ = true;
    return 1;
}

bool CSingleChnRead::Position(FileNode* node, uint32_t t, std::initializer_list<int> accepted) {
    // The file that is already open is only repositioned. Reopening it would make its parameter
    // blocks pending again.
    if (node != current_ || !fileOpen_) {
        SetFilePath(node->data);
        if (OpenFile(node->data.startTime) != 1) return false;
    }
    // Widened before multiplying, as seconds in microseconds do not fit 32 bits. `accepted` lets
    // the caller decide which reader results count as positioned.
    if (!SingleChnAccepts(accepted, reader_.SeekTime(uint64_t{t} * 1'000'000))) return false;
    current_ = node;
    return true;
}

CSingleChnRead::FileNode* CSingleChnRead::FirstPositioned(FileNode* node, bool onward, uint32_t t,
                                                          std::initializer_list<int> accepted) {
    for (; node != nullptr; node = onward ? node->next : node->prev)
        if (Position(node, t, accepted)) return node;
    return nullptr;
}

// Handles three cases: before the first file, at or after the last file's end, and between. With
// files 100 to 200 and 300 to 400, time 50 rests on the start edge, 400 on the end edge, and 250
// lies in the gap and goes to the second file.
int CSingleChnRead::SeekTime(bool forward, uint32_t t) {
    FileNode* first = files_.Head();
    DiskConsolePrintf("time=%ld,  startTime = %ld\n", static_cast<long>(t),
                      static_cast<long>(first == nullptr ? 0 : first->data.startTime));
    if (first != nullptr) {
        FileNode* last = files_.Tail();
        if (t < first->data.startTime) {
            if (FirstPositioned(first, true, t, {0, 3}) != nullptr) {
                state_ = kAtStart;
                return 2;
            }
        } else if (t >= last->data.endTime) {
            if (FirstPositioned(last, false, t, {0, 2}) != nullptr) {
                state_ = kAtEnd;
                return 2;
            }
        } else {
            // The first file that ends after t, which either contains t or follows the gap t lies
            // in.
            FileNode* target = first;
            while (target != nullptr && target->data.endTime <= t) target = target->next;
            if (target != nullptr) {
                // The open file is tried first with a list that depends on direction: result 3 is
                // not accepted when moving backward.
                if (target == current_ && fileOpen_ &&
                    Position(target, t, forward ? std::initializer_list<int>{0, 2, 3}
                                                : std::initializer_list<int>{0, 2})) {
                    state_ = kReading;
                    return 1;
                }
                // Files that can't be opened or positioned are passed over in the direction of
                // travel.
                if (FirstPositioned(target, forward, t, {0, 2, 3}) != nullptr) {
                    state_ = kReading;
                    return 1;
                }
                // Nothing usable lies in that direction, so the search turns round and rests on an
                // edge: a forward seek ends as kAtEnd, a backward one as kAtStart.
                if (forward ? FirstPositioned(target->prev, false, t, {0, 2}) != nullptr
                            : FirstPositioned(target->next, true, t, {0, 3}) != nullptr) {
                    state_ = forward ? kAtEnd : kAtStart;
                    return 2;
                }
            }
        }
    }
    // No file could be positioned, so the list is dropped as well.
    Stop();
    return 0;
}

// Hands out one parameter block or one frame per call. frame.payload is the caller's buffer and
// must be large enough for whichever comes next.
int CSingleChnRead::GetFrame(_frame_info_av& frame) {
    if (!fileOpen_ || frame.payload == nullptr) {
        DiskConsolePrintf("%s:%d  GetFrame is error\n", kSingleChnReadSource, __LINE__);
        return 0;
    }
    if (state_ != kReading) {
        DiskConsolePrintf("%s:%d  GetFrame is error\n", kSingleChnReadSource, __LINE__);
        return 2;
    }
    // Width and height are the first two words of the video block and are set for audio and other
    // frames too.
    frame.channel = channel_;
    frame.width = SingleChnWord(videoBlock_, 0);
    frame.height = SingleChnWord(videoBlock_, 4);
    const uint8_t* blocks[3] = {videoBlock_, audioBlock_, thirdBlock_};
    for (int b = 0; b < 3; ++b) {
        if (!pending_[b]) continue;
        pending_[b] = false;
        // Blocks go out in fixed order as types 4, 5 and 6, and carry the time of the chunk the
        // reader stands on.
        frame.frameType = 4 + static_cast<uint32_t>(b);
        frame.size = b == 0 ? kVideoBlockSize : kAudioBlockSize;
        frame.keyFlag = 0;
        frame.timestampUs = CurrentTime();
        std::memcpy(frame.payload, blocks[b], frame.size);
        return 1;
    }
    return reader_.ReadFrameData(frame) == 0 ? 1 : 0;
}

// Looks at the pending flags in the same order as GetFrame but leaves them set, so asking does not
// consume a block.
uint32_t CSingleChnRead::NextFrameType() const {
    for (int b = 0; b < 3; ++b)
        if (pending_[b]) return 4 + static_cast<uint32_t>(b);
    const uint32_t fourcc = reader_.CurrentChunk().fourcc;
    return IsVideoFourcc(fourcc) ? 1 : fourcc == kFourccAudio ? 2 : fourcc == kFourccInformation ? 3 : 0;
}

int CSingleChnRead::Seek(int kind, int n) {
    if (kind < CRecReader::kPrevVideo || kind > CRecReader::kKeysForward) return 1;
    // A single step to the next video goes through NextChunk; other steps go through the reader's
    // Seek.
    const int stepped = kind == CRecReader::kNextVideo && n == 1 ? reader_.NextChunk()
                                                                 : reader_.Seek(kind, n);
    if (stepped == 0) return 0;
    // Decides which neighbour is entered after a failed step. The rest of the step count is not
    // carried over: going forward lands on the new file's first key, going backward on its last.
    const bool next = kind == CRecReader::kNextVideo || kind == CRecReader::kFirstKey ||
                      kind == CRecReader::kKeysForward;
    // Each entered file is one further along, so this ends with the list.
    while ((next ? NextFile() : PrevFile()) == 1)
        if (reader_.Seek(next ? CRecReader::kFirstKey : CRecReader::kLastKey, 0) == 0) return 0;
    // Enter has either set an edge state or called Stop, and state_ tells the two apart.
    return state_ != kNothing ? 2 : 1;
}

int CSingleChnRead::NextFile() { return Enter(true); }
int CSingleChnRead::PrevFile() { return Enter(false); }

// Opens the nearest neighbour that can be opened, skipping those that can't. If there is none it
// stays on the current file and reports the edge.
int CSingleChnRead::Enter(bool next) {
    if (current_ == nullptr) {
        Stop();
        return 0;
    }
    for (FileNode* node = next ? current_->next : current_->prev; node != nullptr;
         node = next ? node->next : node->prev) {
        SetFilePath(node->data);
        if (OpenFile(node->data.startTime) == 1) {
            current_ = node;
            return 1;
        }
    }
    const int edge = next ? kAtEnd : kAtStart;
    // Still open only if no neighbour was tried, because a failed OpenFile clears the flag. The
    // reader then keeps its position.
    if (fileOpen_) {
        state_ = edge;
        return 2;
    }
    // Trying the neighbours closed the current file, so it is opened again and placed at its last
    // key going forward, or its first going back.
    SetFilePath(current_->data);
    if (OpenFile(current_->data.startTime) == 1 &&
        reader_.Seek(next ? CRecReader::kLastKey : CRecReader::kFirstKey, 0) == 0) {
        state_ = edge;
        return 2;
    }
    Stop();
    return 0;
}

void CSingleChnRead::Clear() {
    files_.RemoveAll();
    // The pointer would otherwise refer to a removed node.
    current_ = nullptr;
}

void CSingleChnRead::Stop() {
    Clear();
    reader_.Close();
    fileOpen_ = false;
    // Keeps blocks of the old file from being announced by NextFrameType after the stop.
    std::fill(std::begin(pending_), std::end(pending_), false);
    state_ = kNothing;
}
