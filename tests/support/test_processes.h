// Real child processes for tests: copies of /bin/sleep that can be told apart
// by their executable, and whether a child has been collected.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

// A wait status of a child that exited with 0.
bool ExitedCleanly(int status);

// Random hex digits for names that no other run uses.
std::string RandomSuffix();

// An executable copy of /bin/sleep at `path`.
void CopySleep(const std::string& path);

// True once `pid`, a child of this process, has been waited for by anyone;
// an ended child that nobody waited for yet is left in place.
bool IsReaped(pid_t pid);

// The number of threads this process runs now.
int ThreadCount();

}  // namespace testsupport
