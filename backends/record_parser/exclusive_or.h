// The record parser's two exclusive-or helpers. Nothing in the parser's calls
// uses them yet.
#pragma once

#include <cstdint>

namespace recolt {

constexpr uint32_t ExclusiveOr(uint32_t a, uint32_t b) { return a ^ b; }
constexpr uint8_t ExclusiveOrByte(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a ^ b); }

}  // namespace recolt
