// The program's handle of one engine multi-file conversion: groups added
// one by one, each converted whole into a folder. The handle is taken at the
// first Open and kept, also when an open fails, until Close or destruction.
// Every call but Open leaves the engine alone without a handle; the setters
// and Stop answer 1 whatever the engine says. Open asks for a password while
// the engine answers 2, on the GUI thread.
#pragma once

#include <QString>

#include "outside/zentho/include/avplay.h"
#include "platform/core/win_types.h"

class CAVConvertorMulti {
public:
    CAVConvertorMulti() = default;
    // Stops and closes an open handle.
    virtual ~CAVConvertorMulti();
    CAVConvertorMulti(const CAVConvertorMulti&) = delete;
    CAVConvertorMulti& operator=(const CAVConvertorMulti&) = delete;

    // Adds a group (widths and heights filled); the engine's status, 2 also
    // when the prompt was cancelled, 1 when no handle could be made.
    int Open(const PlayOpenParam& param, const char paths[16][260], const int channels[16], int count, int flag,
             int soundIndex, int widths[16], int heights[16], int maxIFrame, int last);

    int SetCallBack(void* context, AVPLAY_PROGRESS_CALLBACK callback);
    int SetUserName(const char* text);
    // With a handle: the logged-in user's name to the engine, then the start
    // into `folder`. False without a handle, or when the folder or the name
    // does not fit its field (no engine call).
    BOOL StartA(const char* folder);
    BOOL Start(const QString& folder);
    int Stop();
    void Close();

    BOOL IsOpen() const { return handle_ != 0; }

private:
    int handle_ = 0;
};
