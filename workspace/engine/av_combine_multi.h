// The program's handle of one engine combining job: groups added one by
// one, then one output per channel position. The handle is taken at the
// first Open and kept, also when an open fails, until Close or destruction.
// Every call but Open leaves the engine alone without a handle; the setter
// and Stop answer 1 whatever the engine says. Open asks for a password while
// the engine answers 2, on the GUI thread.
#pragma once

#include "outside/zentho/include/avplay.h"
#include "platform/core/win_types.h"

class CAVCombineMulti {
public:
    CAVCombineMulti() = default;
    // Stops and closes an open handle.
    virtual ~CAVCombineMulti();
    CAVCombineMulti(const CAVCombineMulti&) = delete;
    CAVCombineMulti& operator=(const CAVCombineMulti&) = delete;

    // Adds a group; the engine's status, 2 also when the prompt was
    // cancelled, 1 when no handle could be made.
    int Open(const PlayOpenParam& param, const char paths[16][260], const int channels[16], int count);
    // callback(state, value, context) on an engine thread: state 1 the end
    // (value 0 success, 100 failure), else progress (value a percentage).
    int SetCallBack(void* context, AVPLAY_PROGRESS_CALLBACK callback);
    // One output path per channel position, empty to skip one. True when
    // the engine started; false without a handle.
    BOOL Start(const char outputs[16][260]);
    int Stop();
    void Close();

    BOOL IsOpen() const { return handle_ != 0; }

private:
    int handle_ = 0;
};
