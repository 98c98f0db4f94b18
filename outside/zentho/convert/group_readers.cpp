/*
 * Opens into a local vector and hands it to `out` only when every reader is open, so a failure at
 * index 2 destroys readers 0 and 1 and leaves `out` as it was.
 */
#include "outside/zentho/convert/group_readers.h"

namespace zentho {

int OpenGroupReaders(LoadedModule& module, const char (*paths)[260], const int* channels, int count,
                     const ZIDERO_KEY* keys, int keyCount, std::vector<std::unique_ptr<ChannelReader>>& out) {
    std::vector<std::unique_ptr<ChannelReader>> readers(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int status = ChannelReader::Open(module, paths[i], channels[i], keys, keyCount, readers[i]);
        if (status != 0) return status;
    }
    out = std::move(readers);
    return 0;
}

}  // namespace zentho
