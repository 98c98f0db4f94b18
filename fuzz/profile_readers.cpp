// Arbitrary bytes as an initialisation file (a memory file named by path)
// read through the buffer-filling calls, with the buffer's size in units
// taken from the first byte: the section names, each of the first sections
// whole, its key names and each of its first values, wide and narrow. The
// buffers are exactly as long as told, so a write past them is caught; a
// filled buffer holds its terminators and the count says where they are.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/core/profile.h"

namespace {

constexpr size_t kSectionsRead = 4;
constexpr size_t kKeysRead = 4;
constexpr DWORD kWholeUnits = 1 << 16;

void Check(bool condition) {
    if (!condition) std::abort();
}

// A text is cut to size-1 units and terminated, a list to size-2 and ends
// in two NULs.
template <typename Char>
void CheckFilled(const std::vector<Char>& out, DWORD count, bool isList) {
    if (out.empty()) {
        Check(count == 0);
        return;
    }
    Check(count < out.size() && out[count] == 0);
    // A whole list's count takes in its last item's NUL; a cut one has a
    // second NUL after the count.
    if (isList && count > 0) Check(out[count - 1] == 0 || (count + 1 < out.size() && out[count + 1] == 0));
}

std::vector<std::wstring> SplitList(const std::vector<wchar_t>& list) {
    std::vector<std::wstring> items;
    for (const wchar_t* item = list.data(); *item != 0; item += std::wcslen(item) + 1) items.emplace_back(item);
    return items;
}

void ReadSection(const std::wstring& section, DWORD units, const std::wstring& file) {
    std::vector<wchar_t> out(units);
    CheckFilled(out, GetPrivateProfileSectionW(section.c_str(), out.data(), units, file.c_str()), true);
    CheckFilled(out, GetPrivateProfileStringW(section.c_str(), nullptr, L"", out.data(), units, file.c_str()),
                true);

    std::vector<wchar_t> keys(kWholeUnits);
    GetPrivateProfileStringW(section.c_str(), nullptr, L"", keys.data(), kWholeUnits, file.c_str());
    const std::vector<std::wstring> keyNames = SplitList(keys);
    std::vector<char> narrow(units);
    const std::string narrowFile(file.begin(), file.end());
    for (size_t i = 0; i < keyNames.size() && i < kKeysRead; ++i) {
        const std::wstring& key = keyNames[i];
        CheckFilled(out, GetPrivateProfileStringW(section.c_str(), key.c_str(), L"default  ", out.data(), units,
                                                  file.c_str()),
                    false);
        GetPrivateProfileIntW(section.c_str(), key.c_str(), -7, file.c_str());
        const std::string narrowKey(key.begin(), key.end());
        const std::string narrowSection(section.begin(), section.end());
        CheckFilled(narrow, GetPrivateProfileStringA(narrowSection.c_str(), narrowKey.c_str(), "", narrow.data(),
                                                     units, narrowFile.c_str()),
                    false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const DWORD units = data[0];
    const int fd = memfd_create("profile", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (size > 1 && write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const std::wstring file(path.begin(), path.end());

    std::vector<wchar_t> out(units);
    CheckFilled(out, GetPrivateProfileSectionNamesW(out.data(), units, file.c_str()), true);
    std::vector<wchar_t> names(kWholeUnits);
    GetPrivateProfileSectionNamesW(names.data(), kWholeUnits, file.c_str());
    const std::vector<std::wstring> sections = SplitList(names);
    for (size_t i = 0; i < sections.size() && i < kSectionsRead; ++i) ReadSection(sections[i], units, file);
    close(fd);
    return 0;
}
