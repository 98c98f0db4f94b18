// One record file read through Asfex for the record parser. It keeps at most
// one frame read ahead (the first frame after the open, the landing frame of
// a seek or key-frame step) and carries out the control commands:
//
//   command  argument        effect                                   result
//   0        -               one key frame back (earlier)             the step's
//   1        -               one key frame forward (later)            the step's
//   2        int* seconds    last video time + s; below the end       -1 / seek's
//   3        int* seconds    last video time - s; above the first     -1 / seek's
//   4        -               to the start                             seek's
//   5        int* seconds    to s; 0..end                             -1 / seek's
//   6        uint64_t* ms    to that time; (0, end]                   -1 / seek's
//   7        -               to the end                               0
//   8, 9     -               read every frame / key frames only       0
//   other                                                             -1
//
// A refused target leaves the position and the frame read ahead alone.
// ReadFrame, Control, Open and Close take the reader's own lock; FreeFrame
// and ReadFileInfo need none (handed-out frames and the file information do
// not change while the file is open). Times are container milliseconds.
#pragma once

#include <cstdint>
#include <mutex>

#include "backends/record_parser/include/recolt.h"
#include "backends/record_parser/play_stream_rder.h"
#include "outside/asfex/asfex.h"

class CH264Stream_Rder : public CPlayStream_Rder {
public:
    enum Command {
        kStepBackward = 0,
        kStepForward = 1,
        kSeekAhead = 2,
        kSeekBack = 3,
        kSeekStart = 4,
        kSeekSeconds = 5,
        kSeekTime = 6,
        kSeekEnd = 7,
        kReadAll = 8,
        kReadKeyFramesOnly = 9,
    };

    CH264Stream_Rder() = default;
    ~CH264Stream_Rder() override;

    // Asfex needs no setup; kept as the first step of every open. 0.
    int Init();
    // 0, or -1 when the file cannot be read, its first frame is no video key
    // frame, or a file is open already; nothing stays allocated then.
    int Open(const char* path);
    int Close();

    int ReadFrame(void** data, QAN_RP_FRAME_INFO* info) override;
    int FreeFrame(void** data) override;
    // FreeFrame without a reader: frames handed out outlive it. -1 for a
    // null pointer.
    static int GiveBack(void** data);
    int Control(int command, void* argument) override;

    // `terminal` receives QAN_RP_TERMINAL_SIZE bytes. 0.
    int ReadFileInfo(QAN_RP_FILE_INFO* info, char* terminal) const;
    // The same of a file by path, through a container reader of its own;
    // -1 when the file cannot be read.
    static int ReadFileInfoOf(const char* path, QAN_RP_FILE_INFO* info, char* terminal);

    void MarkStarted() { started_ = true; }
    bool Started() const { return started_; }

private:
    // What the open learns of the file before its first frame is known.
    struct FileFacts {
        AsfFileInfo container{};
        bool hasInfo = false;
        char startText[128]{};
        uint8_t terminal[QAN_RP_TERMINAL_SIZE]{};
    };
    static FileFacts ReadFacts(AsfReader* reader);
    static void FillFileInfo(const FileFacts& facts, uint64_t lengthSeconds, QAN_RP_FILE_INFO* info, char* terminal);
    static uint64_t LengthSeconds(const AsfFileInfo& container, uint64_t firstTimeMs);

    void DropCached();
    int SeekTo(uint64_t timeMs);
    int StepKeyFrame(int (*step)(AsfReader*, AsfFrame*));
    int SeekCommand(int command, void* argument);

    AsfFrame cached_{};
    bool hasCached_ = false;
    std::mutex lock_;
    uint64_t lastVideoTime_ = 0;
    uint64_t firstTime_ = 0;
    uint64_t endTime_ = 0;
    AsfReader* reader_ = nullptr;
    FileFacts facts_;
    uint64_t lengthSeconds_ = 0;
    int videoStream_ = -1;
    int audioStream_ = -1;
    bool readAll_ = true;
    bool started_ = false;
};
