// The reader of one virtual file of a recorder disk: a one-channel
// multi-channel read over the disk set's index manager, whose frames are
// handed out as the interface's frames. Parameter blocks are kept and never
// handed out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backends/disk_index/diskvale.h"
#include "media_source/rec_file.h"
#include "plugins/disk/disk_manager.h"

class CFileDat : public CRecFile {
public:
    CFileDat(DiskManager manager, std::string root, const _file_info_st& file);
    ~CFileDat() override;

    // The path and keys are not read: the file was chosen by the search.
    int OpenFile(const char* path, int channel, const ZIDERO_KEY* keys, int keyCount, int checkKey) override;
    int CloseFile() override;
    int SeekBegin() override;
    int ReadFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    int SeekIFrame(uint64_t us, int ignored) override;
    // The next key frame (later in time).
    int BackwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // The previous key frame.
    int ForwardIFrame(ZIDERO_FRAME* frame, ZIDERO_FRAME* info) override;
    // The pts of the key frame the seek lands on, or `us` when there is none.
    uint64_t SeekIFrameAndGetPts(uint64_t us) override;
    void GetVideoParam(int* width, int* height, double* frameRate, char* codec) override;
    void GetAudioParam(int* value1, int* value2, int* value3, int* value4, int* value5) override;

private:
    enum class Fetch { Next, NextKey, PreviousKey };
    // Fetches until a media frame and converts it; 1 when none comes.
    int FetchMedia(Fetch how, ZIDERO_FRAME* out);
    // 0 with a media frame in `out`, 2 for a kept parameter block, 1 for an
    // unknown type.
    int ConvertFrame(ZIDERO_FRAME* out);
    int SeekTo(uint32_t seconds);

    DiskManager m_manager;
    std::string m_root;
    uint32_t m_channel;
    int64_t m_start;
    int64_t m_end;
    unsigned long m_reader = 0;
    std::vector<uint8_t> m_payload;
    std::vector<uint8_t> m_spare;
    _frame_info_av m_frame{};
    uint64_t m_lastTime = 0;
    uint32_t m_videoBlock[20]{};
    uint32_t m_audioBlock[17]{};
};
