// The readers and rewriters of desktop entries and mimeapps.list on arbitrary
// text: no crash, and a default that is set reads back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/desktop_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    core::DesktopEntryExec(text);

    constexpr std::string_view kType = "video/x-tarvik-264";
    constexpr std::string_view kOurs = "Tarvik.264.desktop";
    core::MimeAppsDefault(text, kType);
    const std::string withOurs = core::MimeAppsWithDefault(text, kType, kOurs);
    if (core::MimeAppsDefault(withOurs, kType) != kOurs) std::abort();
    core::MimeAppsWithoutDefault(withOurs, kType, kOurs);
    core::MimeAppsWithoutDefault(text, kType, kOurs);
    return 0;
}
