/*
 * Builds the GroupTimeline of a set of readers, with one entry for each reader, null ones
 * included, so that a position means the same channel in both.
 */
#include "outside/zentho/read/reader_timeline.h"

namespace zentho {

namespace {

int MasterOf(const std::vector<std::unique_ptr<ChannelReader>>& readers) {
    for (size_t i = 0; i < readers.size(); ++i)
        if (readers[i] && readers[i]->MayCarryInfo()) return static_cast<int>(i);
    for (size_t i = 0; i < readers.size(); ++i)
        if (readers[i]) return static_cast<int>(i);
    // Reached when the list is empty or holds only null entries.
    return 0;
}

}  // namespace

GroupTimeline TimelineOf(const std::vector<std::unique_ptr<ChannelReader>>& readers) {
    std::vector<const ZIDERO_FILE_INFO*> infos;
    for (const auto& reader : readers) infos.push_back(reader ? &reader->FileInfo() : nullptr);
    return GroupTimeline(infos, MasterOf(readers));
}

}  // namespace zentho
