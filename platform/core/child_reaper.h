// Waits for children that their starter does not wait for, so that none of
// them lingers as a zombie.
#pragma once

#include <sys/types.h>

namespace core {

// Hands `pid`, a child of this process, to a background thread that collects
// its exit status when it ends. Only that child is waited for; other children
// stay with whoever started them. The thread is joined at exit; children still
// running then are inherited and collected by the system. False when the
// child cannot be watched (no such child).
bool ReapInBackground(pid_t pid);

}  // namespace core
