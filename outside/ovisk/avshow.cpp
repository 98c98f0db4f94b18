// The display library's C calls. The engine presents straight into the
// views, so a draw handle only keeps the settings it was given.
#include "outside/ovisk/include/avshow.h"

#include <atomic>
#include <memory>

#include "platform/core/handle_table.h"

namespace {

struct DrawSettings {
    std::atomic<int> repaintIntervalMs{0};
    std::atomic<int> queueDepth{0};
};

core::HandleTable<DrawSettings>& DrawHandles() {
    static core::HandleTable<DrawSettings> handles;
    return handles;
}

// Nothing thrown crosses the C interface.
template <typename Body>
int Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return 1;
    }
}

}  // namespace

int AVSHOW_Initialize(void) {
    return 0;
}

int AVSHOW_UnInitialize(void) {
    return Guarded([] {
        DrawHandles().RemoveAll();
        return 0;
    });
}

int AVSHOW_DWOpenDraw(int* handle) {
    if (!handle) return 1;
    return Guarded([handle] {
        const int added = DrawHandles().Add(std::make_shared<DrawSettings>());
        if (added == 0) return 1;
        *handle = added;
        return 0;
    });
}

int AVSHOW_DWInitDraw(int handle, int repaintIntervalMs, int queueDepth) {
    return Guarded([=] {
        const auto settings = DrawHandles().Get(handle);
        if (!settings) return 1;
        settings->repaintIntervalMs = repaintIntervalMs;
        settings->queueDepth = queueDepth;
        return 0;
    });
}

int AVSHOW_DWCloseDraw(int handle) {
    return Guarded([handle] { return DrawHandles().Remove(handle) ? 0 : 1; });
}
