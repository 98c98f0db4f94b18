// The id sequence the engine's handle tables share, so a handle of one kind
// is never a handle of another.
#pragma once

#include <atomic>

namespace zentho {

inline std::atomic<int>& EngineHandleIds() {
    static std::atomic<int> lastId{0};
    return lastId;
}

}  // namespace zentho
