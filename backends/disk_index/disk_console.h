// The library's diagnostic lines. It runs inside the player, so they go to
// the helper library's debug output (stderr, only when debugging output is
// switched on) rather than to standard output.
#pragma once

// The source name that the "%s:%d" lines carry before their line number.
inline constexpr char kRecVideoIndexSource[] = "src\\recVideoIndex";
inline constexpr char kRecReadSource[] = "src\\recRead";
inline constexpr char kSingleChnReadSource[] = "src\\singleChnRead";

void DiskConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
