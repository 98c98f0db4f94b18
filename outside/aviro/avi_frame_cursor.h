// Reads the frames of an open AviContext in file order and steps and seeks
// by its key index. Chunks that are not frames (index pieces, time chunks
// read with their frame, junk, empty chunks) are passed over; a chunk cut by
// the end of the file, or a recorder's picture whose time chunk is, ends the
// reading.
#pragma once

#include <cstddef>
#include <cstdint>

struct AviContext;

struct AviFrameHead {
    uint64_t chunkOffset = 0;
    uint64_t dataOffset = 0;
    uint32_t size = 0;
    int type = 0;
    int key = 0;
    uint64_t time = 0;
    uint64_t check = 0;
    // Where reading goes on behind the frame (and its time chunk).
    uint64_t next = 0;
    size_t range = 0;
    // The video chunks before this one (a plain file's empty ones too): a
    // plain file's picture takes its time from it.
    uint64_t ordinal = 0;
};

class AviFrameCursor {
public:
    explicit AviFrameCursor(AviContext& context);

    // The frame's length with its bytes in `buffer`; 0 at the end; -1 on a
    // read error. A frame longer than `capacity` returns its length and is
    // not consumed.
    int Read(uint8_t* buffer, uint32_t capacity, AviFrameHead& head);
    // The key frame after / before the frame last handed out (or the
    // position, when nothing was handed out since a seek), read as Read
    // reads it. 0 with the position kept when there is none.
    int Forward(uint8_t* buffer, uint32_t capacity, AviFrameHead& head);
    int Backward(uint8_t* buffer, uint32_t capacity, AviFrameHead& head);
    // False when the file has no key frame (the position is then the start
    // of the movie data).
    bool SeekFirstKey();
    // The last key frame at or before `us`, else the first. False without
    // key frames.
    bool SeekKey(uint64_t us, uint64_t* found);
    void SeekEnd();
    // Microseconds from the first video frame to the last plus one frame
    // interval: where playing and converting the file ends.
    uint64_t DurationUs() const;
    // The same in whole seconds.
    uint32_t TotalSeconds() const;
    uint64_t LastPosition() const { return lastFrameOffset_; }

private:
    struct State {
        uint64_t position = 0;
        size_t range = 0;
        uint64_t lastFrameOffset = 0;
        bool handedOut = false;
        uint64_t lastVideoTime = 0;
        uint64_t ordinal = 0;
    };

    // The next frame from `state` without consuming it: 1, or 0 at the end.
    int Peek(const State& state, AviFrameHead& head) const;
    int Step(size_t key, uint8_t* buffer, uint32_t capacity, AviFrameHead& head);
    void PositionAtKey(size_t key);
    State Save() const;
    void Restore(const State& state);

    AviContext& context_;
    uint64_t position_ = 0;
    size_t range_ = 0;
    uint64_t lastFrameOffset_ = 0;
    bool handedOut_ = false;
    uint64_t lastVideoTime_ = 0;
    uint64_t ordinal_ = 0;
};
