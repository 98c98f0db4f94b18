// Output that bypasses the logger and its level: debugging texts on stderr
// (only when CORVANE_DEBUG_OUTPUT is set) and timestamped console lines.
#pragma once

// Writes the text (at most 511 bytes) and "\n" to stderr when the environment
// variable CORVANE_DEBUG_OUTPUT is set.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "[yyyy-mm-dd hh:mm:ss.mmm] ", the text (at most 511 bytes) and CR LF
// to stdout.
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
