// The recorder's extended header of an AVI recording mapped onto what the
// reader hands out: the long 317-byte layout copied into the 268-byte one,
// and the device texts and input names of the 268-byte layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media_source/zidero.h"

inline constexpr size_t kRecorderHeadSize = 268;
inline constexpr size_t kLongExtHeaderSize = 317;

// Flags, the five texts (each cut to its field) and the eight input names.
void CopyLongHeadToRecorderHead(const uint8_t (&longHead)[kLongExtHeaderSize], uint8_t (&head)[kRecorderHeadSize]);

// Texts 1-4 (at most 19 characters) and 5 (at most 9); the eight names (at
// most 19 characters) with a count of 6 when the extended header held 268
// bytes or more; else "input1" to "input8", each replaced by a non-empty
// name of the head, with a count of 8.
void ReadRecorderHeadTexts(const uint8_t (&head)[kRecorderHeadSize], uint32_t extHeaderLength,
                           ZIDERO_TERMINAL_INFO& terminal, ZIDERO_IO_NAME& names);
