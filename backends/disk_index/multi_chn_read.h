// Reads the channels of a recorder disk set as one stream of frames in time
// order: one slot per channel, each with its own single-channel reader,
// merged by the time of each slot's current chunk. One thread at a time;
// the index manager it reads through locks itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/disk_index/diskvale.h"
#include "backends/disk_index/single_chn_read.h"

class MultiChnRead {
public:
    MultiChnRead(long slotCount, unsigned long manager);
    virtual ~MultiChnRead();
    MultiChnRead(const MultiChnRead&) = delete;
    MultiChnRead& operator=(const MultiChnRead&) = delete;

    // Results as the MultiChn exports.
    int StartRead(uint32_t start, uint32_t end, const CMyList<unsigned long>& channels,
                  uint64_t& mask, const char* root);
    void StopRead();
    int SetCurTime(bool forward, uint32_t t, uint64_t& mask);
    int GetNextFrame(_frame_info_av& frame, bool forward);
    int GetNextFrameType(_frame_info_av& frame, bool forward);
    int GetKeyFrame(_frame_info_av& frame, long step, bool forward);

    // The slot to read next, skipping the slots in `passedOver` (bit per
    // slot); -1 when none can give a frame.
    int PickChannel(bool forward, const std::vector<bool>& passedOver = {});
    // True when no active slot is left or every one rests at its end;
    // those are then closed and made inactive.
    bool AllAtEnd();

    int State() const { return state_; }
    uint64_t Mask() const { return mask_; }
    uint64_t LastVideoTimeUs() const { return lastVideoUs_; }

private:
    struct Slot {
        int32_t channel = -1;
        bool active = false;
        uint64_t timeUs = 0;
        std::unique_ptr<CSingleChnRead> reader;
    };
    void Deactivate(Slot& slot);
    void ClearReading();

    int state_ = 0;  // 0 idle, 2 reading
    std::string root_;
    std::vector<Slot> slots_;
    uint64_t startUs_ = 0;
    uint64_t endUs_ = 0;
    uint64_t lastVideoUs_ = 0;
    uint64_t mask_ = 0;
};
