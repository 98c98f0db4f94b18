// Bytes as hexadecimal text and back, and byte gathering through an index
// table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Two upper-case digits per byte and a terminator into a buffer of at least
// 2 * count + 1 bytes; returns 2 * count (0 and "" for a count below 1).
int BytesToHexBuf(const uint8_t* bytes, int count, char* buffer);
// "" for a count below 1.
std::string BytesToHexA(const uint8_t* bytes, int count);
// ToWide of BytesToHexA: "" for a negative count, " " for 0.
std::wstring BytesToHexW(const uint8_t* bytes, int count);

// Reads the terminated text two hexadecimal digits at a time into bytes; a
// single digit at the very end becomes a byte of its own. A pair that is not
// two hexadecimal digits ends the conversion. At most `limit` bytes are
// written when it is above 0, and never more than `capacity`. Returns the
// number of bytes written; a null text or bytes gives 0.
int HexToBytes(const char* text, uint8_t* bytes, size_t capacity, int limit);

// target[i] = source[indexes[i]] for i below count.
void GatherByIndex(const int32_t* indexes, int count, const uint8_t* source, uint8_t* target);
// target[indexes[i]] = source[i] for i below count.
void ScatterByIndex(const int32_t* indexes, int count, const uint8_t* source, uint8_t* target);
