/*
 * Copies the build's version text, terminator included, and for a named file does so only when its
 * device and inode match the running executable.
 */
#include "foundation/helpers/version_helpers.h"

#include <sys/stat.h>

#include <cstring>

#include "corvane_version.h"
#include "platform/core/win_types.h"

// Keeps the unchecked memcpy within the MAX_PATH bytes callers provide.
static_assert(sizeof(CORVANE_VERSION_TEXT) <= static_cast<size_t>(MAX_PATH));

void GetExeFileVersionA(char* out) {
    if (out) std::memcpy(out, CORVANE_VERSION_TEXT, sizeof(CORVANE_VERSION_TEXT));
}

void GetFileVersionTextA(const char* file, char* out) {
    if (!file || !out) return;
    // Same file by identity, whatever path or link names it.
    struct stat program {};
    struct stat given {};
    if (stat("/proc/self/exe", &program) != 0 || stat(file, &given) != 0) return;
    if (program.st_dev == given.st_dev && program.st_ino == given.st_ino) GetExeFileVersionA(out);
}
