// Where a session's sound goes: 16-bit mono samples at 8 kHz, queued as they
// fall due. Implementations are safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zentho {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // A device for as long as sound is on; false when none can be had.
    virtual bool Open() = 0;
    virtual void Queue(const int16_t* samples, size_t count) = 0;
    // Queued and not yet played.
    virtual int64_t BufferedMs() = 0;
    virtual void Pause(bool on) = 0;
    // Drops what is queued (a seek).
    virtual void Clear() = 0;
    virtual void Close() = 0;
};

}  // namespace zentho
