/*
 * Validates a channel group's arguments by their form alone; no file or module is touched.
 */
#include "outside/zentho/job_calls.h"

#include <cstring>

namespace zentho {

bool GroupArgumentsValid(const PlayOpenParam* param, const char paths[16][260], const int channels[16], int count,
                         const ZIDERO_KEY* keys, int keyCount) {
    if (!param || !paths || !channels || count < 1 || count > 16) return false;
    if (keyCount < 0 || (keyCount > 0 && !keys)) return false;
    // Looks at the first `count` entries only: with count 4, entries 4 to 15 may hold anything.
    // Repeated channels pass.
    for (int i = 0; i < count; ++i)
        if (std::memchr(paths[i], '\0', 260) == nullptr || channels[i] < 0 || channels[i] >= 16) return false;
    return true;
}

}  // namespace zentho
