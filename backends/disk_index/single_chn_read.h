// Reads one channel of a recorder disk set: the channel's data files of a
// time range, found through the index manager, walked as one chain. It
// moves on to the next or previous file when one ends, and hands out each
// file's parameter blocks before its first frame.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "backends/disk_index/diskvale.h"
#include "backends/disk_index/my_list.h"
#include "backends/disk_index/rec_reader.h"

class CRecVideoIndexManager;

class CSingleChnRead {
public:
    // 0 nothing readable, 1 at the start edge, 2 at the end edge, 3 reading.
    enum State { kNothing = 0, kAtStart = 1, kAtEnd = 2, kReading = 3 };

    explicit CSingleChnRead(unsigned long manager);
    CSingleChnRead(const CSingleChnRead&) = delete;
    CSingleChnRead& operator=(const CSingleChnRead&) = delete;

    // The channel's files of [start, end) (seconds), positioned at start:
    // 0 nothing readable, 1 inside, 2 at an edge.
    int StartRead(uint32_t start, uint32_t end, uint32_t channel, const char* root);
    // 1 inside, 2 at an edge, 0 nothing readable (the files are dropped).
    int SeekTime(bool forward, uint32_t t);
    // Opens m_filePath for a file whose index starts at t: 1 accepted.
    int OpenFile(uint32_t t);
    // 1 a frame or parameter block, 2 not reading, 0 failed.
    int GetFrame(_frame_info_av& frame);
    // CRecReader step kinds, moving into the next or previous file when a
    // step fails: 0 done, 2 resting on an edge, 1 nothing readable.
    int Seek(int kind, int n);
    // 1 entered, 2 resting on the edge file, 0 nothing readable.
    int NextFile();
    int PrevFile();
    // Drops the files and closes the reader.
    void Stop();

    int GetState() const { return state_; }
    void SetState(int state) { state_ = state; }
    uint32_t Channel() const { return channel_; }
    // The time of the current chunk, microseconds.
    uint64_t CurrentTime() const { return reader_.CurrentChunk().timestampUs; }
    // 4, 5 or 6 for a pending parameter block, else the current chunk's type.
    uint32_t NextFrameType() const;
    const std::string& FilePath() const { return m_filePath; }

private:
    using FileNode = CMyList<_file_info_st>::Node;
    void SetFilePath(const _file_info_st& file);
    // Makes `node` current when t positions it with an accepted result.
    bool Position(FileNode* node, uint32_t t, std::initializer_list<int> accepted);
    // The first node from `node` on (forward) or back that positions.
    FileNode* FirstPositioned(FileNode* node, bool onward, uint32_t t,
                              std::initializer_list<int> accepted);
    int Enter(bool next);
    void Clear();

    CRecVideoIndexManager* manager_;
    CRecReader reader_;
    CMyList<_file_info_st> files_;
    bool fileOpen_ = false;
    bool pending_[3] = {false, false, false};
    uint8_t videoBlock_[kVideoBlockSize] = {};
    uint8_t audioBlock_[kAudioBlockSize] = {};
    uint8_t thirdBlock_[kAudioBlockSize] = {};
    int state_ = kNothing;
    uint32_t channel_ = 0;
    FileNode* current_ = nullptr;
    std::string m_filePath;
    std::string root_;
    // The folder of each disk of root_, looked up once per start.
    std::map<uint16_t, std::string> diskFolders_;
};
