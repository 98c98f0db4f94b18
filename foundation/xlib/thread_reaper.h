// Runs clean-up jobs on a process-wide thread of its own. An object that
// must delete itself when its thread ends cannot join that thread from it,
// so it hands the join and the delete to this thread instead; nothing is
// ever detached.
#pragma once

#include <functional>

namespace xlib {

// Queues `job`; jobs run one at a time in the order handed over. Jobs still
// queued at process exit run before the reaper's thread is joined.
void HandToReaper(std::function<void()> job);

}  // namespace xlib
