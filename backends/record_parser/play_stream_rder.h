// The abstract frame reader of the record parser: next frame, giving a frame
// back, and the numbered control commands (h264_stream_rder.h lists them).
#pragma once

#include "backends/record_parser/include/recolt.h"

class CPlayStream_Rder {
public:
    CPlayStream_Rder() = default;
    virtual ~CPlayStream_Rder() = default;
    CPlayStream_Rder(const CPlayStream_Rder&) = delete;
    CPlayStream_Rder& operator=(const CPlayStream_Rder&) = delete;

    // 0 with the next frame, -1 on failure, -2 at the end of the file.
    virtual int ReadFrame(void** data, QAN_RP_FRAME_INFO* info) = 0;
    // Gives a handed-out frame back and sets the pointer to null. 0.
    virtual int FreeFrame(void** data) = 0;
    virtual int Control(int command, void* argument) = 0;
};
