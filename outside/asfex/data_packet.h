// One data packet taken apart into its payloads: fragments of media objects,
// or whole objects when the packet carries them compressed.
#pragma once

#include <compare>
#include <cstdint>
#include <span>
#include <vector>

namespace asfex {

// Where a media object begins in the data: its packet, the payload within
// the packet and, for a compressed payload, the sub-payload. Orders the
// objects of a file by where they start.
struct Location {
    uint64_t packet = 0;
    uint32_t payload = 0;
    uint32_t sub = 0;

    auto operator<=>(const Location&) const = default;
};

struct Payload {
    Location location;
    int stream = 0;
    bool keyFrame = false;
    uint32_t objectNumber = 0;
    uint32_t offset = 0;  // of the fragment in its media object
    uint32_t objectSize = 0;
    uint32_t presentationTime = 0;
    bool whole = false;  // a sub-payload: the complete object, no reassembly
    std::span<const uint8_t> data;
};

// `bytes` are the packet's bytes present in the file: `packetSize` of them,
// fewer for a packet cut short. Appends to `payloads`, in order, every payload
// that lies wholly within the bytes present and the packet's own lengths;
// stops at the first that does not or that is malformed. Payloads without
// object size and time are left out.
void ParsePacket(std::span<const uint8_t> bytes, uint32_t packetSize, uint64_t packetNumber,
                 std::vector<Payload>& payloads);

}  // namespace asfex
