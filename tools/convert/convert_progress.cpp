/*
 * Carries engine progress to the dialog as posted messages and turns engine positions into bar
 * positions.
 */
#include "tools/convert/convert_progress.h"

#include <algorithm>

void PostConvertProgress(int state, int value, void* context) {
    auto& shared = *static_cast<ConvertProgressContext*>(context);
    PostAppMessage(shared.target, WM_PLAYER_CONVERT_PROGRESS, WPARAM(state), LPARAM(value),
                   MakePayload<int>(shared.run.load()));
}

int ConvertProgressPosition(int valueMs, int startOffset, int duration) {
    if (duration <= 0) return 0;
    // Offset 10, duration 60 and 25000 ms give 15000 / 60000, so 25.
    const double share = (double(valueMs) - startOffset * 1000.0) / (duration * 1000.0) * 100.0;
    return std::clamp(int(share), 0, 100);
}
