// The information frames of the master channel, queued with their group time
// until the clock reaches them. Only records whose length covers the head and
// every block their flags announce, within the 100 bytes of ZIDERO_EXT_INFO,
// are queued; the others are dropped (logged once), since the receivers copy
// the flagged blocks without looking at the length. Used by the master
// pipeline's thread alone.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "outside/zentho/include/avplay.h"
#include "media_source/zidero.h"

namespace zentho {

struct InfoRecordDue {
    int64_t timeUs = 0;  // group time
    uint64_t pts = 0;    // the master's own
    ZIDERO_EXT_INFO record{};
    int size = 0;  // used length
};

class InfoDispatcher {
public:
    void Queue(int64_t timeUs, uint64_t pts, const std::vector<uint8_t>& bytes);
    void Clear() { queue_.clear(); }

    // The time of the first queued record; false when none is queued.
    bool NextTime(int64_t& timeUs) const;
    // The records due at `positionUs`, in order, out of the queue.
    std::vector<InfoRecordDue> TakeDue(int64_t positionUs);

    // The data callback for one record.
    static void Deliver(const InfoRecordDue& due, int handle, AVPLAY_DATA_CALLBACK callback, void* context);

private:
    std::deque<InfoRecordDue> queue_;
    bool malformedLogged_ = false;
};

}  // namespace zentho
