/*
 * Rebuilds media objects from payloads, with one assembly slot per stream number. Add routes a
 * payload: offset 0 or a whole object goes to Begin, a matching later fragment to Continue, and
 * anything else drops what was in progress. Finished frames are moved to the caller's queue and
 * the slot is free again.
 */
#include "outside/asfex/frame_assembler.h"

#include <cstring>
#include <new>

#include "outside/asfex/asfex.h"

namespace asfex {
namespace {

// Begin rejects size 0 beforehand; malloc(0) may return null, which would look like exhausted
// memory here.
FrameBytes Allocate(uint32_t size) {
    FrameBytes bytes(static_cast<uint8_t*>(std::malloc(size)));
    if (!bytes) throw std::bad_alloc();
    return bytes;
}

}  // namespace

void FrameAssembler::Declare(int stream) {
    if (stream > 0 && stream < 128) declared_.set(static_cast<size_t>(stream));
}

std::optional<Location> FrameAssembler::Pending(int stream) const {
    // The range test comes first because the number indexes the array.
    if (stream <= 0 || stream >= 128 || !assemblies_[stream].active) return std::nullopt;
    return assemblies_[stream].frame.location;
}

void FrameAssembler::DropAll() {
    for (Assembly& assembly : assemblies_) Drop(assembly);
}

// Clears only the flag and the bytes. The other fields go stale until Begin overwrites them, so
// read them only while `active` is set.
void FrameAssembler::Drop(Assembly& assembly) {
    assembly.active = false;
    assembly.frame.data.reset();
}

AssembledFrame FrameAssembler::Describe(const Payload& payload, uint32_t length) const {
    AssembledFrame frame;
    frame.location = payload.location;
    frame.stream = payload.stream;
    frame.keyFrame = payload.keyFrame;
    frame.time = payload.presentationTime;
    frame.length = length;
    return frame;
}

void FrameAssembler::Add(const Payload& payload, uint64_t bytesAfterPacket,
                         std::deque<AssembledFrame>& done) {
    if (!declared_.test(static_cast<size_t>(payload.stream))) return;
    Assembly& assembly = assemblies_[payload.stream];
    // At most one object per stream is in assembly: a new one ends the last.
    if (payload.whole || payload.offset == 0) {
        Drop(assembly);
        Begin(payload, bytesAfterPacket, done);
    } else if (assembly.active && assembly.objectNumber == payload.objectNumber) {
        Continue(payload, done);
    } else {
        Drop(assembly);
    }
}

void FrameAssembler::Begin(const Payload& payload, uint64_t bytesAfterPacket,
                           std::deque<AssembledFrame>& done) {
    const uint32_t size = payload.objectSize;
    const uint64_t length = payload.data.size();
    // Refuses an object that can't be completed before memory is reserved: with 5000 bytes
    // declared and 1200 here, 3800 are missing, too many if 3000 follow the packet. Testing length
    // > size first keeps the subtraction from wrapping.
    if (size == 0 || size > ASF_MAX_OBJECT_SIZE || length > size ||
        size - length > bytesAfterPacket)
        return;
    AssembledFrame frame = Describe(payload, size);
    if (keepData_) {
        frame.data = Allocate(size);
        std::memcpy(frame.data.get(), payload.data.data(), length);
    }
    if (length == size) {
        done.push_back(std::move(frame));
        return;
    }
    Assembly& assembly = assemblies_[payload.stream];
    assembly.active = true;
    assembly.objectNumber = payload.objectNumber;
    assembly.objectSize = size;
    assembly.received = static_cast<uint32_t>(length);
    assembly.frame = std::move(frame);
}

// Fragments must follow each other without gap or overlap and stay within
// the size the first one declared.
void FrameAssembler::Continue(const Payload& payload, std::deque<AssembledFrame>& done) {
    Assembly& assembly = assemblies_[payload.stream];
    const uint64_t length = payload.data.size();
    // After 1400 of 3000 bytes the next fragment must have offset 1400 and at most 1600 bytes;
    // offset 1200 or 1500 loses the object.
    if (payload.offset != assembly.received || payload.objectSize != assembly.objectSize ||
        length > assembly.objectSize - assembly.received) {
        Drop(assembly);
        return;
    }
    // An empty fragment may have a null data pointer, which memcpy must not be given.
    if (keepData_ && length != 0)
        std::memcpy(assembly.frame.data.get() + assembly.received, payload.data.data(), length);
    assembly.received += static_cast<uint32_t>(length);
    if (assembly.received == assembly.objectSize) {
        done.push_back(std::move(assembly.frame));
        Drop(assembly);
    }
}

}  // namespace asfex
