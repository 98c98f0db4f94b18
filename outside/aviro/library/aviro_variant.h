// What sets Aviro.so and Aviro_Normal.so apart; each is linked with one of
// the two small variant files.
#pragma once

#include <cstdint>

// Aviro_Normal.so also reads plain RIFF AVI files.
bool AviroReadsPlainFiles();
// 1: files are finished as "qel2" with "idx1"; 0: as "qel3".
uint32_t AviroFinishCode();
