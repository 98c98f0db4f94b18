// The display library's C calls. The engine presents straight into the
// views, so a draw handle only keeps the settings it was given.
#include "outside/ovisk/include/avshow.h"

#include <atomic>
#include <memory>

#include "platform/core/call_guard.h"
#include "platform/core/handle_table.h"

namespace {

// Atomic because calls on several threads may set the same handle at once. The two values are
// stored separately, not as a pair.
struct DrawSettings {
    std::atomic<int> repaintIntervalMs{0};
    std::atomic<int> queueDepth{0};
};

core::HandleTable<DrawSettings>& DrawHandles() {
    // Built on the first call; C++ makes that initialisation happen once even when threads race to
    // it.
    static core::HandleTable<DrawSettings> handles;
    return handles;
}

}  // namespace

int AVSHOW_Initialize(void) {
    return 0;
}

int AVSHOW_UnInitialize(void) {
    return core::GuardedCall(1, [] {
        DrawHandles().RemoveAll();
        return 0;
    });
}

int AVSHOW_DWOpenDraw(int* handle) {
    if (!handle) return 1;
    return core::GuardedCall(1, [handle] {
        const int added = DrawHandles().Add(std::make_shared<DrawSettings>());
        // Add reports failure with 0, so 0 is never handed out as a handle, and *handle keeps its
        // old value.
        if (added == 0) return 1;
        *handle = added;
        return 0;
    });
}

int AVSHOW_DWInitDraw(int handle, int repaintIntervalMs, int queueDepth) {
    return core::GuardedCall(1, [=] {
        const auto settings = DrawHandles().Get(handle);
        // A handle without settings gives status 1 and nothing is stored.
        if (!settings) return 1;
        settings->repaintIntervalMs = repaintIntervalMs;
        settings->queueDepth = queueDepth;
        return 0;
    });
}

int AVSHOW_DWCloseDraw(int handle) {
    return core::GuardedCall(1, [handle] { return DrawHandles().Remove(handle) ? 0 : 1; });
}
