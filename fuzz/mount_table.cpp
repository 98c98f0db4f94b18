// The mount-table reader on arbitrary text: no crash, every entry has its two
// fields, and a table compared with itself shows no change.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/mount_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto entries = core::ParseMountTable(text);
    for (const core::MountEntry& entry : entries) {
        if (entry.source.empty() || entry.mountFolder.empty()) std::abort();
        core::IsBlockDeviceMount(entry);
    }
    const core::MountChanges same = core::DiffMounts(entries, entries);
    if (!same.removed.empty() || !same.added.empty()) std::abort();
    const auto half = core::ParseMountTable(text.substr(0, size / 2));
    core::DiffMounts(half, entries);
    return 0;
}
