// The MultiChn calls: a handle is the reader's address. Handle 0 gives 2
// (or nothing), and nothing thrown inside leaves a call.
#include <new>

#include "backends/disk_index/diskvale.h"
#include "backends/disk_index/multi_chn_read.h"
#include "platform/core/call_guard.h"

namespace {

// Any other handle is used as a reader's address without a check, so one already given to
// MultiChnQuit must not come back here. A call that throws also yields 2, which callers cannot
// tell from the reader's own 2 for nothing to read.
template <class Call>
int MultiChnGuarded(unsigned long handle, Call call) {
    if (handle == 0) return 2;
    return core::GuardedCall(2, [&] { return call(reinterpret_cast<MultiChnRead*>(handle)); });
}

}  // namespace

// The caller owns the reader behind the handle and gives it back once, through MultiChnQuit. A
// failed allocation gives 0.
unsigned long MultiChnReadInital(long slotCount, unsigned long manager) {
    return core::GuardedCall(
        0ul, [&] { return reinterpret_cast<unsigned long>(new MultiChnRead(slotCount, manager)); });
}

int MultiChnStartRead(unsigned long handle, unsigned int start, unsigned int end,
                      const CMyList<unsigned long>& channels, unsigned long long& mask,
                      const char* root) {
    return MultiChnGuarded(handle, [&](MultiChnRead* reader) {
        // The copy bridges two 64-bit types that need not be the same one, which a reference
        // cannot do. It starts from the caller's value because StartRead can return 3 or 1 before
        // it touches the mask, and the caller's bits then come back unchanged.
        uint64_t out = mask;
        const int result = reader->StartRead(start, end, channels, out, root);
        mask = out;
        return result;
    });
}

void MultiChnStopRead(unsigned long handle) {
    MultiChnGuarded(handle, [](MultiChnRead* reader) {
        reader->StopRead();
        return 0;
    });
}

// Deleting a null pointer does nothing, so handle 0 needs no test.
void MultiChnQuit(unsigned long handle) { delete reinterpret_cast<MultiChnRead*>(handle); }

int MultiChnSetCurTime(unsigned long handle, bool forward, unsigned int t,
                       unsigned long long& mask) {
    return MultiChnGuarded(handle, [&](MultiChnRead* reader) {
        uint64_t out = 0;
        const int result = reader->SetCurTime(forward, t, out);
        mask = out;
        return result;
    });
}

int MultiChnGetNextFrame(unsigned long handle, _frame_info_av& frame, bool forward) {
    return MultiChnGuarded(handle,
                           [&](MultiChnRead* reader) { return reader->GetNextFrame(frame, forward); });
}

int MultiChnGetNextFrameType(unsigned long handle, _frame_info_av& frame, bool forward) {
    return MultiChnGuarded(
        handle, [&](MultiChnRead* reader) { return reader->GetNextFrameType(frame, forward); });
}

int MultiChnGetKeyFrame(unsigned long handle, _frame_info_av& frame, long step, bool forward) {
    return MultiChnGuarded(
        handle, [&](MultiChnRead* reader) { return reader->GetKeyFrame(frame, step, forward); });
}
