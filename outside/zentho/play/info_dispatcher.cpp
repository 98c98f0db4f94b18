/*
 * Holds information records in arrival order until the play position reaches them. Queue checks
 * and copies a frame, NextTime tells when the front one falls due, and TakeDue moves out those
 * that are due. Deliver uses no queue state, so it works on records already taken out.
 */
#include "outside/zentho/play/info_dispatcher.h"

#include <cstring>

#include "foundation/helpers/log.h"
#include "media_source/ext_info.h"

namespace zentho {

void InfoDispatcher::Queue(int64_t timeUs, uint64_t pts, const std::vector<uint8_t>& bytes) {
    ExtInfoBlocks blocks;
    if (bytes.size() > sizeof(ZIDERO_EXT_INFO) || !FindExtInfoBlocks(bytes.data(), bytes.size(), blocks)) {
        if (!malformedLogged_) {
            malformedLogged_ = true;
            CLog::Write(CLog::GetInstance(), 2, "information frame of %zu bytes dropped: its blocks do not fit",
                        bytes.size());
        }
        return;
    }
    InfoRecordDue due;
    due.timeUs = timeUs;
    due.pts = pts;
    std::memcpy(&due.record, bytes.data(), bytes.size());
    due.size = static_cast<int>(blocks.used);
    queue_.push_back(due);
}

bool InfoDispatcher::NextTime(int64_t& timeUs) const {
    if (queue_.empty()) return false;
    timeUs = queue_.front().timeUs;
    return true;
}

std::vector<InfoRecordDue> InfoDispatcher::TakeDue(int64_t positionUs) {
    std::vector<InfoRecordDue> due;
    // Stops at the first record not yet due; one queued behind it waits, even with an earlier
    // time.
    while (!queue_.empty() && queue_.front().timeUs <= positionUs) {
        due.push_back(queue_.front());
        queue_.pop_front();
    }
    return due;
}

void InfoDispatcher::Deliver(const InfoRecordDue& due, int handle, AVPLAY_DATA_CALLBACK callback, void* context) {
    // The callback takes the pts as two ints: 0x100000002 gives low 2 and high 1.
    const auto low = static_cast<int>(static_cast<uint32_t>(due.pts & 0xFFFFFFFFu));
    const auto high = static_cast<int>(static_cast<uint32_t>(due.pts >> 32));
    callback(handle, &due.record, due.size, low, high, context);
}

}  // namespace zentho
