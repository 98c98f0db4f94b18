/*
 * Both functions format into a stack buffer, where vsnprintf cuts longer text and still terminates
 * it, then pass the result to stdio.
 */
#include "foundation/helpers/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/core/clock.h"

namespace {

constexpr size_t kTextBufferSize = 512;

}  // namespace

void DebugPrintf(const char* format, ...) {
    // Only the variable's presence counts, so an empty value enables output too.
    if (getenv("CORVANE_DEBUG_OUTPUT") == nullptr) return;
    char text[kTextBufferSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    fprintf(stderr, "%s\n", text);
}

void ConsolePrintf(const char* format, ...) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[kTextBufferSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    printf("[%04d-%02d-%02d %02d:%02d:%02d.%03d] %s\r\n", now.wYear, now.wMonth, now.wDay,
           now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, text);
    // Stdout is fully buffered when it is a pipe or file; without the flush, lines would show up
    // late.
    fflush(stdout);
}
