// Puts media objects back together from their payloads, one object at a time
// per stream, and drops any object whose fragments do not add up.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>

#include "outside/asfex/data_packet.h"

namespace asfex {

struct FreeDeleter {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};
// Frame bytes are malloc'd so that they can be freed from the pointer alone.
using FrameBytes = std::unique_ptr<uint8_t, FreeDeleter>;

struct AssembledFrame {
    Location location;  // of the object's first payload
    int stream = 0;
    bool keyFrame = false;  // as the first payload says
    uint32_t time = 0;      // presentation time in milliseconds
    uint32_t length = 0;
    FrameBytes data;  // null when the assembler only measures
};

class FrameAssembler {
public:
    // Without `keepData` frames are only measured (the key-frame scan).
    explicit FrameAssembler(bool keepData) : keepData_(keepData) {}

    // Only declared streams are taken; payloads of others are skipped.
    void Declare(int stream);

    // `bytesAfterPacket`: data bytes behind the payload's packet, the most that
    // can still arrive for an object begun in it. Complete objects are
    // appended to `done`. Throws std::bad_alloc when memory runs out.
    void Add(const Payload& payload, uint64_t bytesAfterPacket, std::deque<AssembledFrame>& done);

    // Forgets every object in assembly.
    void DropAll();

    // Where the object in assembly on the stream began, if there is one.
    std::optional<Location> Pending(int stream) const;

private:
    struct Assembly {
        bool active = false;
        uint32_t objectNumber = 0;
        uint32_t objectSize = 0;
        uint32_t received = 0;
        AssembledFrame frame;
    };

    void Begin(const Payload& payload, uint64_t bytesAfterPacket, std::deque<AssembledFrame>& done);
    void Continue(const Payload& payload, std::deque<AssembledFrame>& done);
    AssembledFrame Describe(const Payload& payload, uint32_t length) const;
    void Drop(Assembly& assembly);

    bool keepData_;
    std::bitset<128> declared_;
    std::array<Assembly, 128> assemblies_;
};

}  // namespace asfex
