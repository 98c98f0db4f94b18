/*
 * Hands out unused names in the scratch folder and sweeps bitmaps out of it. Both operations first
 * get the folder from TempFolderPath, which creates it on demand, and give up when that returns an
 * empty path. The name search probes 16-bit numbers from a process-wide counter, claims each
 * candidate by creating it, and removes the claim again before returning, so the caller creates
 * the file itself.
 */
#include "foundation/helpers/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

#include "platform/core/codec.h"
#include "platform/core/folder_listing.h"
#include "platform/core/folders.h"

namespace {

constexpr uint32_t kNumberCount = 0xFFFF;  // the rule's 16-bit numbers, 0 left out

// The name search of each call starts one further on, so that two calls in a
// row give two names although neither leaves its file behind.
uint32_t NextStartNumber() {
    // The random seed lets separate processes begin their searches at different numbers.
    static std::atomic<uint32_t> next{std::random_device{}()};
    // Maps the counter to 1..65535: 65534 gives 65535, and 65535 starts again at 1. Relaxed order
    // is enough because no other data depends on the counter.
    return next.fetch_add(1, std::memory_order_relaxed) % kNumberCount + 1;
}

std::string HexText(uint32_t number) {
    char text[16];
    std::snprintf(text, sizeof(text), "%X", static_cast<unsigned>(number));
    return text;
}

enum class NameState { Free, Taken, Unusable };

// lstat does not follow links, so even a dangling link counts as taken. Only ENOENT proves a name
// free; other errors, such as a name that is too long, end the search.
NameState StateOf(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) return NameState::Taken;
    return errno == ENOENT ? NameState::Free : NameState::Unusable;
}

}  // namespace

std::string TempFolderPath() {
    const std::string folder = core::CacheDir() + "Temp/";
    return core::MakeFolders(folder, 0700) ? folder : std::string();
}

std::wstring MakeTempFilePath(std::wstring_view prefix, std::wstring_view suffix) {
    const std::string folder = TempFolderPath();
    if (folder.empty()) return L"";
    const std::string stem = folder + core::EncodeText(CP_UTF8, prefix.substr(0, 3));
    const std::string suffixBytes = core::EncodeText(CP_UTF8, suffix);
    uint32_t number = NextStartNumber();
    // The step wraps 65535 to 1, so each number is tried once wherever the search started.
    for (uint32_t tried = 0; tried < kNumberCount; ++tried, number = number % kNumberCount + 1) {
        const std::string bare = stem + HexText(number) + ".TMP";
        // Creating the bare name claims it against every other caller.
        const int fd = open(bare.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return L"";
        }
        close(fd);
        const std::string path = bare + suffixBytes;
        const NameState suffixed = suffixBytes.empty() ? NameState::Free : StateOf(path);
        unlink(bare.c_str());
        if (suffixed == NameState::Free) return core::DecodeText(CP_UTF8, path);
        if (suffixed == NameState::Unusable) return L"";
    }
    return L"";
}

void DeleteTempBitmaps() {
    const std::string folder = TempFolderPath();
    if (folder.empty()) return;
    const auto entries = core::ListFolder(folder, "*.bmp");
    if (!entries) return;
    for (const core::FolderEntry& entry : *entries) {
        if (entry.isFolder && !entry.isLink) continue;
        unlink((folder + entry.name).c_str());
    }
}
