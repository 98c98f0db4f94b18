// The terminal block's start time as text: year, month and day joined by
// '-', a blank, hours, minutes and seconds joined by ':' ("%d-%d-%d %d:%d:%d").
#pragma once

#include <cstddef>

#include "backends/record_parser/include/recolt.h"

// At most 31 characters of the block from QAN_RP_START_TEXT_OFFSET, never
// past its end; `out` holds at least 32 bytes. "" when the block is shorter.
void CopyStartText(const uint8_t* block, size_t size, char* out);
// Writes the six start fields (month less 1, year less 1900) when the text
// holds all six numbers; otherwise leaves `info` alone and gives false.
bool ParseStartText(const char* text, QAN_RP_FILE_INFO& info);
