/*
 * Moves a conversion task into a shared slot and back out. WriteTask fills the slot but leaves
 * inUse alone; SetSlotInUse then publishes it with release, and a process that reads that value
 * through SlotInUse sees the fields written before it. ReadTask copies the slot first and checks
 * the values it will hand on.
 */
#include "outside/tarvikconvert/include/convert_task.h"

#include <atomic>
#include <cstring>

namespace {

bool CopyText(char* field, size_t fieldSize, const std::string& text) {
    // The terminator needs a byte, so a 260-byte field holds at most 259 characters; an inner NUL
    // would cut the text short for the reader.
    if (text.size() >= fieldSize || text.find('\0') != std::string::npos) return false;
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text.data(), text.size());
    return true;
}

std::optional<std::string> TextOf(const char* field, size_t fieldSize) {
    const size_t length = strnlen(field, fieldSize);
    if (length == fieldSize) return std::nullopt;
    return std::string(field, length);
}

bool EndsWith(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    // The strict comparison refuses a bare suffix: .mp4 alone does not count as ending in .mp4.
    return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

}  // namespace

bool WriteTask(ConvertTaskSlot& slot, const ConvertTask& task) {
    const size_t count = task.paths.size();
    if (count == 0 || count > 16 || task.channels.size() != count) return false;
    // The paths and the output are checked before the first write, so a refused task leaves the
    // slot as it was and the CopyText calls below cannot fail.
    for (const std::string& path : task.paths)
        if (path.size() >= sizeof slot.paths[0] || path.find('\0') != std::string::npos) return false;
    if (task.output.size() >= sizeof slot.output || task.output.find('\0') != std::string::npos) return false;
    std::memset(slot.paths, 0, sizeof slot.paths);
    std::memset(slot.channels, 0, sizeof slot.channels);
    for (size_t i = 0; i < count; ++i) {
        CopyText(slot.paths[i], sizeof slot.paths[i], task.paths[i]);
        slot.channels[i] = task.channels[i];
    }
    slot.count = static_cast<int32_t>(count);
    slot.soundChannel = task.soundChannel;
    slot.startMs = task.startMs;
    slot.endMs = task.endMs;
    CopyText(slot.output, sizeof slot.output, task.output);
    return true;
}

std::optional<ConvertTask> ReadTask(const ConvertTaskSlot& slot) {
    // The slot is shared and may change at any moment; working from one copy makes sure that the
    // values checked are the values returned.
    ConvertTaskSlot copy;
    std::memcpy(&copy, &slot, sizeof copy);
    if (copy.count < 1 || copy.count > 16) return std::nullopt;
    ConvertTask task;
    for (int32_t i = 0; i < copy.count; ++i) {
        auto path = TextOf(copy.paths[i], sizeof copy.paths[i]);
        if (!path || path->empty() || copy.channels[i] < 0 || copy.channels[i] > 15) return std::nullopt;
        task.paths.push_back(std::move(*path));
        task.channels.push_back(copy.channels[i]);
    }
    // startMs equal to endMs passes.
    if (copy.startMs < 0 || copy.startMs > copy.endMs) return std::nullopt;
    auto output = TextOf(copy.output, sizeof copy.output);
    if (!output || output->front() != '/' || !(EndsWith(*output, ".mp4") || EndsWith(*output, ".avi")))
        return std::nullopt;
    task.soundChannel = copy.soundChannel;
    task.startMs = copy.startMs;
    task.endMs = copy.endMs;
    task.output = std::move(*output);
    return task;
}

void SetSlotInUse(ConvertTaskSlot& slot, int32_t value) {
    std::atomic_ref<int32_t>(slot.inUse).store(value, std::memory_order_release);
}

int32_t SlotInUse(ConvertTaskSlot& slot) {
    return std::atomic_ref<int32_t>(slot.inUse).load(std::memory_order_acquire);
}
