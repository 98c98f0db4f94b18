#include "backends/disk_index/disk_console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/helpers/debug_output.h"

void DiskConsolePrintf(const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // The debug output ends every text with its own line break.
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == '\n') text[--length] = '\0';
    DebugPrintf("%s", text);
}
