#include "platform/core/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/core/atomic_file.h"
#include "platform/core/codec.h"
#include "platform/core/fd_io.h"
#include "platform/core/folders.h"
#include "platform/core/profile_document.h"
#include "platform/core/regular_file.h"

namespace core {
namespace {

using DocumentPtr = std::shared_ptr<const ProfileDocument>;

// A file is parsed again only when one of these changes. Every write renames
// a new file into place, so a new write always brings a new inode.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;
    UINT ansiCodePage = 0;  // plain files decode differently under another code page
    bool operator==(const FileIdentity&) const = default;
};

// An open descriptor keeps the parsed file's inode allocated, so its number
// cannot pass to a newer file (written within the same timestamp tick, with
// the same size) while a document is cached under it.
class PinnedFile {
public:
    explicit PinnedFile(int fd) : fd_(fd) {}
    PinnedFile(PinnedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    PinnedFile& operator=(PinnedFile&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~PinnedFile() {
        if (fd_ >= 0) close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

struct CachedDocument {
    FileIdentity identity;
    DocumentPtr document;
    PinnedFile file;
};

class DocumentCache {
public:
    static DocumentCache& Instance() {
        static DocumentCache cache;
        return cache;
    }

    DocumentPtr Find(const std::string& path, const FileIdentity& identity) {
        std::lock_guard lock(mutex_);
        const auto found = documents_.find(path);
        if (found == documents_.end() || found->second.identity != identity) return nullptr;
        return found->second.document;
    }

    void Store(const std::string& path, const FileIdentity& identity, DocumentPtr document,
               PinnedFile file) {
        std::lock_guard lock(mutex_);
        documents_.insert_or_assign(
            path, CachedDocument{identity, std::move(document), std::move(file)});
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, CachedDocument> documents_;
};

struct LoadResult {
    bool failed = false;    // the file exists but cannot be read as a file
    DocumentPtr document;   // null when the file does not exist
};

// Opens first and identifies the open file, so the identity always belongs
// to the bytes that are read, even while a writer renames a new file in.
LoadResult LoadDocument(const std::string& path) {
    LoadResult result;
    if (path.empty()) return result;
    PinnedFile file(OpenRegularFile(path.c_str()));
    if (file.fd() < 0) {
        result.failed = errno != ENOENT && errno != ENOTDIR;
        return result;
    }
    struct stat st {};
    if (fstat(file.fd(), &st) != 0) {
        result.failed = true;
        return result;
    }
    const UINT ansiCodePage = GetAnsiCodePage();
    const FileIdentity identity{st.st_dev, st.st_ino, st.st_size,
                                int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec,
                                ansiCodePage};
    DocumentCache& cache = DocumentCache::Instance();
    if ((result.document = cache.Find(path, identity))) return result;
    std::string bytes;
    bytes.reserve(static_cast<size_t>(std::min<uint64_t>(st.st_size, kSmallFileLimit)));
    if (!ReadSmallFileToEnd(file.fd(), path, bytes)) {
        result.failed = true;
        return result;
    }
    result.document =
        std::make_shared<const ProfileDocument>(ProfileDocument::Parse(bytes, ansiCodePage));
    // A file rewritten in place by another program may not match its identity.
    if (bytes.size() == static_cast<size_t>(st.st_size))
        cache.Store(path, identity, result.document, std::move(file));
    return result;
}

DocumentPtr DocumentForReading(const std::string& fileName) {
    return LoadDocument(ResolveProfilePath(fileName)).document;
}

// Applies one edit to the current content and replaces the file when it
// changed. Writers are serialised so that no edit is lost between the read
// and the rename.
template <typename Edit>
bool EditProfile(const std::string& fileName, Edit&& edit) {
    const std::string path = ResolveProfilePath(fileName);
    if (path.empty()) return false;
    static std::mutex writeMutex;
    std::lock_guard lock(writeMutex);
    const LoadResult loaded = LoadDocument(path);
    if (loaded.failed) return false;
    // A new file is UTF-8 without a BOM, whatever the ANSI code page.
    ProfileDocument document =
        loaded.document ? *loaded.document : ProfileDocument::Parse({}, CP_UTF8);
    if (!edit(document)) return true;
    return ReplaceFileAtomically(path, document.Serialize());
}

// A line break or NUL in a name or value would end its line early and let the
// rest become a line of its own, able to add or change another key.
bool BreaksLine(std::wstring_view text) {
    return text.find_first_of(std::wstring_view(L"\r\n\0", 3)) != std::wstring_view::npos;
}

bool ReplaceSectionLines(const std::string& fileName, std::wstring_view section,
                         const std::vector<std::wstring>& lines) {
    if (BreaksLine(section)) return false;
    for (const std::wstring& line : lines)
        if (BreaksLine(line)) return false;
    return EditProfile(fileName, [&](ProfileDocument& document) {
        return document.ReplaceSection(section, lines);
    });
}


// Digits wrap modulo 2^32, as the Windows conversion does.
UINT ParseProfileUint(std::wstring_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    UINT number = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        number = number * 10 + static_cast<UINT>(text[i] - L'0');
    return negative ? 0u - number : number;
}

}  // namespace

std::wstring StripProfileQuotes(std::wstring_view value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == L'"' || value.front() == L'\''))
        value = value.substr(1, value.size() - 2);
    return std::wstring(value);
}

std::string ResolveProfilePath(const std::string& fileName) {
    if (fileName.empty() || fileName.find('/') != std::string::npos) return fileName;
    const std::string folder = ConfigDir();
    return folder.empty() ? std::string() : folder + fileName;
}

std::optional<std::wstring> ReadProfileString(const std::string& path, std::wstring_view section,
                                              std::wstring_view key) {
    const DocumentPtr document = DocumentForReading(path);
    const std::wstring* value = document ? document->Find(section, key) : nullptr;
    if (!value) return std::nullopt;
    return StripProfileQuotes(*value);
}

int ReadProfileInt(const std::string& path, std::wstring_view section, std::wstring_view key,
                   int defaultValue) {
    const std::optional<std::wstring> value = ReadProfileString(path, section, key);
    if (!value || value->empty()) return defaultValue;
    return static_cast<int>(ParseProfileUint(*value));
}

std::vector<std::wstring> ProfileSectionNames(const std::string& path) {
    const DocumentPtr document = DocumentForReading(path);
    return document ? document->SectionNames() : std::vector<std::wstring>{};
}

std::vector<std::wstring> ProfileKeyNames(const std::string& path, std::wstring_view section) {
    const DocumentPtr document = DocumentForReading(path);
    return document ? document->KeyNames(section) : std::vector<std::wstring>{};
}

ProfileEntries ProfileSection(const std::string& path, std::wstring_view section) {
    const DocumentPtr document = DocumentForReading(path);
    return document ? document->Entries(section) : ProfileEntries{};
}

bool WriteProfileString(const std::string& path, std::wstring_view section, std::wstring_view key,
                        const std::wstring* value) {
    if (BreaksLine(section) || BreaksLine(key) || (value && BreaksLine(*value))) return false;
    return EditProfile(path, [&](ProfileDocument& document) {
        return value ? document.SetValue(section, key, *value) : document.DeleteKey(section, key);
    });
}

bool DeleteProfileSection(const std::string& path, std::wstring_view section) {
    if (BreaksLine(section)) return false;
    return EditProfile(path, [&](ProfileDocument& document) {
        return document.DeleteSection(section);
    });
}

bool WriteProfileSection(const std::string& path, std::wstring_view section,
                         const ProfileEntries* entries) {
    if (!entries) return DeleteProfileSection(path, section);
    std::vector<std::wstring> lines;
    lines.reserve(entries->size());
    for (const auto& [key, value] : *entries) lines.push_back(key + L"=" + value);
    return ReplaceSectionLines(path, section, lines);
}

}  // namespace core

namespace {

// What a string read hands back before it is copied into the caller's buffer.
struct ProfileText {
    std::wstring text;    // a list holds each name followed by its NUL
    bool isList = false;
};

std::wstring JoinList(const std::vector<std::wstring>& items) {
    std::wstring joined;
    for (const std::wstring& item : items) {
        joined += item;
        joined += L'\0';
    }
    return joined;
}

ProfileText ListText(const std::vector<std::wstring>& items) { return {JoinList(items), true}; }

ProfileText SectionText(const std::string& path, std::wstring_view section) {
    std::vector<std::wstring> lines;
    for (const auto& [key, value] : core::ProfileSection(path, section))
        lines.push_back(key + L"=" + value);
    return ListText(lines);
}

// Windows drops the default's trailing blanks.
std::wstring DefaultText(std::wstring_view defaultValue) {
    const size_t end = defaultValue.find_last_not_of(L' ');
    return std::wstring(defaultValue.substr(0, end == std::wstring_view::npos ? 0 : end + 1));
}

ProfileText QueryProfileText(const std::string& path, const std::wstring* section,
                             const std::wstring* key, std::wstring_view defaultValue) {
    if (!section) return ListText(core::ProfileSectionNames(path));
    if (!key) return ListText(core::ProfileKeyNames(path, *section));
    const std::optional<std::wstring> value = core::ReadProfileString(path, *section, *key);
    return {value ? *value : DefaultText(defaultValue), false};
}

// Copies with the Windows truncation rules: a text that does not fit is cut
// to size-1 units and terminated; a list is cut to size-2 units and ends in
// two NULs. `cut(limit)` gives the longest prefix of at most `limit` units.
template <typename Char, typename Cut>
DWORD CopyOut(const std::basic_string<Char>& whole, bool isList, Char* out, DWORD size, Cut cut) {
    if (!out || size == 0) return 0;
    if (whole.size() + 1 <= size) {
        std::memcpy(out, whole.data(), whole.size() * sizeof(Char));
        out[whole.size()] = 0;
        return static_cast<DWORD>(whole.size());
    }
    const DWORD terminators = isList ? 2 : 1;
    if (size < terminators) {
        out[0] = 0;
        return 0;
    }
    const std::basic_string<Char> part = cut(size - terminators);
    std::memcpy(out, part.data(), part.size() * sizeof(Char));
    out[part.size()] = 0;
    if (isList) out[part.size() + 1] = 0;
    return static_cast<DWORD>(part.size());
}

DWORD CopyWide(const ProfileText& result, wchar_t* out, DWORD size) {
    return CopyOut(result.text, result.isList, out, size,
                   [&](size_t limit) { return result.text.substr(0, limit); });
}

// Narrow results are cut at whole characters, so a caller never gets half of
// a multi-byte sequence.
DWORD CopyAnsi(const ProfileText& result, char* out, DWORD size) {
    const std::string whole = core::EncodeText(CP_ACP, result.text);
    return CopyOut(whole, result.isList, out, size, [&](size_t limit) {
        std::string part;
        for (const wchar_t c : result.text) {
            const std::string encoded = core::EncodeText(CP_ACP, std::wstring_view(&c, 1));
            if (part.size() + encoded.size() > limit) break;
            part += encoded;
        }
        return part;
    });
}

std::optional<std::wstring> FromAnsi(const char* text) {
    if (!text) return std::nullopt;
    return core::DecodeText(CP_ACP, text);
}

std::optional<std::wstring> FromWide(const wchar_t* text) {
    if (!text) return std::nullopt;
    return std::wstring(text);
}

// Paths are UTF-8 on this system, whatever the ANSI code page.
std::string WidePath(const wchar_t* fileName) {
    return fileName ? core::EncodeText(CP_UTF8, fileName) : std::string();
}

std::string AnsiPath(const char* fileName) { return fileName ? fileName : ""; }

const std::wstring* Pointer(const std::optional<std::wstring>& text) {
    return text ? &*text : nullptr;
}

std::vector<std::wstring> SplitDoubleNulList(const wchar_t* list) {
    std::vector<std::wstring> items;
    for (const wchar_t* item = list; *item; item += std::wcslen(item) + 1) items.emplace_back(item);
    return items;
}

BOOL WriteString(const std::string& path, const std::optional<std::wstring>& section,
                 const std::optional<std::wstring>& key, const std::optional<std::wstring>& value) {
    // Nothing is held back in a cache, so the "flush" call has nothing to do.
    if (!section) return FALSE;
    if (!key) return core::DeleteProfileSection(path, *section);
    return core::WriteProfileString(path, *section, *key, Pointer(value));
}

}  // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* out, DWORD size, const char* fileName) {
    if (!out || size == 0) return 0;
    const std::wstring defaultText = FromAnsi(defaultValue).value_or(L"");
    return CopyAnsi(QueryProfileText(AnsiPath(fileName), Pointer(FromAnsi(section)),
                                     Pointer(FromAnsi(key)), defaultText),
                    out, size);
}

DWORD GetPrivateProfileStringW(const wchar_t* section, const wchar_t* key,
                               const wchar_t* defaultValue, wchar_t* out, DWORD size,
                               const wchar_t* fileName) {
    if (!out || size == 0) return 0;
    return CopyWide(QueryProfileText(WidePath(fileName), Pointer(FromWide(section)),
                                     Pointer(FromWide(key)), defaultValue ? defaultValue : L""),
                    out, size);
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                           const char* fileName) {
    if (!section || !key) return static_cast<UINT>(defaultValue);
    return static_cast<UINT>(core::ReadProfileInt(AnsiPath(fileName), *FromAnsi(section),
                                                  *FromAnsi(key), defaultValue));
}

UINT GetPrivateProfileIntW(const wchar_t* section, const wchar_t* key, int defaultValue,
                           const wchar_t* fileName) {
    if (!section || !key) return static_cast<UINT>(defaultValue);
    return static_cast<UINT>(core::ReadProfileInt(WidePath(fileName), section, key, defaultValue));
}

DWORD GetPrivateProfileSectionNamesW(wchar_t* out, DWORD size, const wchar_t* fileName) {
    return CopyWide(ListText(core::ProfileSectionNames(WidePath(fileName))), out, size);
}

DWORD GetPrivateProfileSectionW(const wchar_t* section, wchar_t* out, DWORD size,
                                const wchar_t* fileName) {
    if (!section) return CopyWide(ListText({}), out, size);
    return CopyWide(SectionText(WidePath(fileName), section), out, size);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
    return WriteString(AnsiPath(fileName), FromAnsi(section), FromAnsi(key), FromAnsi(value));
}

BOOL WritePrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                                const wchar_t* fileName) {
    return WriteString(WidePath(fileName), FromWide(section), FromWide(key), FromWide(value));
}

BOOL WritePrivateProfileSectionW(const wchar_t* section, const wchar_t* keyValues,
                                 const wchar_t* fileName) {
    if (!section) return FALSE;
    const std::string path = WidePath(fileName);
    if (!keyValues) return core::DeleteProfileSection(path, section);
    return core::ReplaceSectionLines(path, section, SplitDoubleNulList(keyValues));
}
