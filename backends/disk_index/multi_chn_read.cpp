/*
 * Merges the recordings of several channels without queueing frames: a frame call asks the active
 * slots for their current time, picks one, reads its frame into the caller's buffer and then steps
 * that slot's reader. StartRead makes slots active and has to come first, since without an active
 * slot the frame calls return 2. Reaching the end or a failed time seek drops slots, and only
 * another StartRead brings them back. Mask bits stand for channel numbers, not slot numbers.
 */
#include "backends/disk_index/multi_chn_read.h"

#include "backends/disk_index/disk_console.h"

namespace {

constexpr int kMultiChnReading = 2;

// A reader resting at one end can still give frames in the direction that leads away from it: at
// the start when going forward, at the end when going back.
bool MultiChnCandidate(int state, bool forward) {
    return state == CSingleChnRead::kReading ||
           state == (forward ? CSingleChnRead::kAtStart : CSingleChnRead::kAtEnd);
}

}  // namespace

// A negative count gives no slots. Each slot gets its reader here, which is why the other methods
// use slot.reader without a null test.
MultiChnRead::MultiChnRead(long slotCount, unsigned long manager)
    : slots_(static_cast<size_t>(slotCount > 0 ? slotCount : 0)) {
    for (Slot& slot : slots_) slot.reader = std::make_unique<CSingleChnRead>(manager);
}

MultiChnRead::~MultiChnRead() { mask_ = 0; }

int MultiChnRead::StartRead(uint32_t start, uint32_t end, const CMyList<unsigned long>& channels,
                            uint64_t& mask, const char* root) {
    DiskConsolePrintf("start read!!!!!!!!!!!!!!!\n");
    // Both refusals come before any slot is touched, so a reading already under way carries on.
    if (start >= end) return 3;
    if (static_cast<size_t>(channels.GetCount()) > slots_.size()) return 1;
    mask = 0;
    size_t i = 0;
    for (const auto* node = channels.Head(); node != nullptr; node = node->next, ++i) {
        Slot& slot = slots_[i];
        const unsigned long channel = node->data;
        // Testing for 64 first keeps the shift below within the mask; a larger channel number only
        // closes its slot.
        if (channel < 64 && slot.reader->StartRead(start, end, static_cast<uint32_t>(channel),
                                                   root) != 0) {
            mask |= uint64_t{1} << channel;
            slot.active = true;
            slot.channel = static_cast<int32_t>(channel);
        } else {
            Deactivate(slot);
        }
    }
    // i carries on from the list: with 4 slots and 2 channels, slots 2 and 3 are closed here.
    for (; i < slots_.size(); ++i) Deactivate(slots_[i]);
    DiskConsolePrintf("outCH ============ 0x%llx\n", static_cast<unsigned long long>(mask));
    if (mask == 0) return 2;
    if (AllAtEnd()) {
        mask = 0;
        ClearReading();
        return 2;
    }
    startUs_ = uint64_t{start} * 1'000'000;
    endUs_ = uint64_t{end} * 1'000'000;
    state_ = kMultiChnReading;
    mask_ = mask;
    root_ = root == nullptr ? "" : root;
    return 0;
}

void MultiChnRead::Deactivate(Slot& slot) {
    slot.active = false;
    slot.channel = -1;
    slot.timeUs = 0;
    slot.reader->Stop();
}

void MultiChnRead::ClearReading() {
    mask_ = 0;
    startUs_ = 0;
    endUs_ = 0;
    state_ = 0;
}

void MultiChnRead::StopRead() {
    for (Slot& slot : slots_) {
        slot.active = false;
        slot.timeUs = 0;
        slot.reader->Stop();
    }
    state_ = 0;
}

// The first pass only looks, so a false result leaves every slot as it was.
bool MultiChnRead::AllAtEnd() {
    for (const Slot& slot : slots_)
        if (slot.active && slot.reader->GetState() != CSingleChnRead::kAtEnd) return false;
    for (Slot& slot : slots_)
        if (slot.active) Deactivate(slot);
    return true;
}

int MultiChnRead::PickChannel(bool forward, const std::vector<bool>& passedOver) {
    int chosen = -1;
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (!slot.active || (i < passedOver.size() && passedOver[i]) ||
            !MultiChnCandidate(slot.reader->GetState(), forward))
            continue;
        slot.timeUs = slot.reader->CurrentTime();
        if (!forward && slot.timeUs == 0) continue;
        // The strict comparison gives ties to the lower slot: for times 5, 3 and 3 forward takes
        // slot 1, and for 5, 5 and 3 backward takes slot 0.
        if (chosen < 0 || (forward ? slot.timeUs < slots_[size_t(chosen)].timeUs
                                   : slot.timeUs > slots_[size_t(chosen)].timeUs))
            chosen = static_cast<int>(i);
    }
    // Marking the chosen reader as reading takes it off its end, so it stays a candidate if the
    // direction changes.
    if (chosen >= 0) slots_[size_t(chosen)].reader->SetState(CSingleChnRead::kReading);
    return chosen;
}

int MultiChnRead::GetNextFrameType(_frame_info_av& frame, bool forward) {
    const int chosen = PickChannel(forward);
    if (chosen < 0) return 2;
    const CSingleChnRead& reader = *slots_[size_t(chosen)].reader;
    frame.frameType = reader.NextFrameType();
    frame.channel = reader.Channel();
    return 0;
}

int MultiChnRead::GetNextFrame(_frame_info_av& frame, bool forward) {
    const int chosen = PickChannel(forward);
    if (chosen < 0) return 2;
    CSingleChnRead& reader = *slots_[size_t(chosen)].reader;
    if (reader.GetFrame(frame) != 1) return 2;
    // Parameter blocks (4 to 6) are returned without a step, so the channel's current chunk is not
    // skipped.
    if (frame.frameType >= 1 && frame.frameType <= 3) {
        frame.frameStatus = 2;
        if (frame.frameType == 1) lastVideoUs_ = frame.timestampUs;
        // Channels always advance forward; the direction only picks one.
        if (reader.Seek(CRecReader::kNextVideo, 1) != 0) frame.frameStatus = 8;
    }
    return 0;
}

int MultiChnRead::GetKeyFrame(_frame_info_av& frame, long step, bool forward) {
    // A channel whose frame read fails sits out the rest of the call, so a
    // channel of corrupt key chunks cannot be picked for ever.
    std::vector<bool> failed(slots_.size(), false);
    int chosen = PickChannel(forward, failed);
    while (chosen >= 0) {
        CSingleChnRead& reader = *slots_[size_t(chosen)].reader;
        if (reader.GetFrame(frame) != 1) {
            failed[size_t(chosen)] = true;
            chosen = PickChannel(forward, failed);
            continue;
        }
        if (frame.frameType == 1) {
            frame.frameStatus = 2;
            lastVideoUs_ = frame.timestampUs;
        }
        // Types 4 and 5 go out at once. Other frames that are not key video are stepped past and
        // overwritten by the next read.
        if (frame.frameType == 4 || frame.frameType == 5) return 0;
        const int kind = forward ? CRecReader::kKeysForward : CRecReader::kKeysBack;
        if (reader.Seek(kind, static_cast<int>(step)) != 0) frame.frameStatus = 8;
        if (frame.frameType == 1 && frame.keyFlag != 0) return 0;
    }
    return 2;
}

int MultiChnRead::SetCurTime(bool forward, uint32_t t, uint64_t& mask) {
    mask = 0;
    for (Slot& slot : slots_) {
        if (!slot.active) continue;
        // A slot whose seek fails leaves the merge; the mask is rebuilt from those that remain.
        if (slot.reader->SeekTime(forward, t) != 0) {
            mask |= uint64_t{1} << slot.channel;
        } else {
            slot.active = false;
            slot.channel = -1;
        }
    }
    if (AllAtEnd()) {
        mask = 0;
        ClearReading();
        return 2;
    }
    mask_ = mask;
    return 0;
}
