/*
 * Maps registry-style key paths to folders and keeps the values of a key in one text file inside
 * its folder. Public calls first turn their path into a folder through KeyFolder, where an empty
 * result means refusal. Value changes go through ChangeValues, which holds the store lock from the
 * read to the write, while queries read the file without it. A key must be created before a value
 * can be set in it.
 */
#include "platform/gui/key_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "platform/core/ascii_case.h"
#include "platform/core/atomic_file.h"
#include "platform/core/folder_tree.h"
#include "platform/core/folders.h"
#include "platform/core/log_sink.h"
#include "platform/gui/config_home.h"
#include "platform/gui/file_text.h"

namespace gui {
namespace {

constexpr std::string_view kUserRoot = "HKEY_CURRENT_USER\\";
constexpr std::string_view kStoreRoot = "Software\\KESTRAV";
constexpr const char* kValuesFile = "Values";

// The length test comes first because std::equal reads as many characters from text as prefix
// holds.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return core::FoldAscii(a) == core::FoldAscii(b); });
}

// The folder of a key with a trailing '/', or "" when the path is refused.
std::string KeyFolder(std::string_view keyPath) {
    if (StartsWithIgnoringAsciiCase(keyPath, kUserRoot)) keyPath.remove_prefix(kUserRoot.size());
    if (!StartsWithIgnoringAsciiCase(keyPath, kStoreRoot)) return "";
    keyPath.remove_prefix(kStoreRoot.size());
    if (!keyPath.empty() && keyPath.front() != '\\') return "";  // "Software\KESTRAVX"
    if (!keyPath.empty()) keyPath.remove_prefix(1);
    if (!keyPath.empty() && keyPath.back() == '\\') keyPath.remove_suffix(1);

    // For example, "HKEY_CURRENT_USER\Software\KESTRAV\Main\View" becomes ConfigHome() +
    // "KESTRAV/main/view/", and the store root alone becomes ConfigHome() + "KESTRAV/".
    std::string folder = ConfigHome() + "KESTRAV/";
    while (!keyPath.empty()) {
        const size_t end = keyPath.find('\\');
        const std::string_view name = keyPath.substr(0, end);
        // Each name becomes one path component, so a name that could climb out of the store, add a
        // level or cut the C string short refuses the whole path. The explicit length 2 keeps the
        // NUL in the search set.
        if (name.empty() || name == "." || name == ".." ||
            name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
            return "";
        for (char c : name) folder += core::FoldAscii(c);
        folder += '/';
        // The npos test is needed: npos + 1 wraps to 0, so substr would return the same text and
        // the loop would never end.
        keyPath = end == std::string_view::npos ? std::string_view() : keyPath.substr(end + 1);
    }
    return folder;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Serialises every change of every key among all processes of the user, so
// a read-modify-write never loses another instance's write.
class StoreLock {
public:
    // flock belongs to the open file description, and each StoreLock opens its own, so threads of
    // one process exclude each other too. For the same reason a second StoreLock made while the
    // first is held on the same thread would wait forever.
    StoreLock() {
        const std::string path = core::RuntimeDir() + "KeyStore.lock";
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        while (flock(fd_, LOCK_EX) != 0) {
            // A signal may interrupt the wait, which then starts again; any other error leaves the
            // lock not held, and callers must check Held().
            if (errno == EINTR) continue;
            close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~StoreLock() {
        // Closing the descriptor releases the lock; the lock file itself stays for the next user.
        if (fd_ >= 0) close(fd_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The values of an existing key folder; damaged lines are traced and left out.
std::optional<std::vector<core::KeyStoreValue>> ReadValues(const std::string& folder) {
    const std::string path = folder + kValuesFile;
    const auto text = ReadFileText(path);
    // A key folder without a values file yields empty text, not a failure. A file that cannot be
    // read gives nullopt, which stops ChangeValues before it overwrites the contents.
    if (!text) {
        core::WriteLogLine(2, "KeyStore: cannot read %s", path.c_str());
        return std::nullopt;
    }
    auto parsed = core::ParseKeyStoreText(*text);
    for (const auto& damage : parsed.damaged)
        core::WriteLogLine(2, "KeyStore: %s line %zu skipped: %s", path.c_str(), damage.line,
                           damage.reason.c_str());
    // The explicit move is needed because returning a member of a local would otherwise copy the
    // vector.
    return std::move(parsed.values);
}

// The open has no O_TRUNC, so the old values stay in place until the replacement succeeds.
// O_NONBLOCK makes a FIFO without a reader fail at once instead of hanging while the lock is held.
bool WriteValues(const std::string& folder, const std::vector<core::KeyStoreValue>& values) {
    const std::string path = folder + kValuesFile;
    // The replacement keeps the mode of the file it replaces, so a new file
    // is made private first.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    close(fd);
    return core::ReplaceFileAtomically(path, core::FormatKeyStoreText(values));
}

// Runs `change` on the key's values under the store lock and writes them back
// when it reports a change. False when the key is missing or refused, or the
// write fails.
bool ChangeValues(std::string_view keyPath,
                  const std::function<bool(std::vector<core::KeyStoreValue>&)>& change) {
    const std::string folder = KeyFolder(keyPath);
    if (folder.empty()) return false;
    StoreLock lock;
    // The folder is checked under the lock, so DeleteKeyTree in another instance cannot remove it
    // between this check and the write.
    if (!lock.Held() || !IsFolder(folder)) return false;
    auto values = ReadValues(folder);
    if (!values) return false;
    // No change counts as success without a write. The callback runs with the lock held, so it
    // must not call SetValue, DeleteValue or DeleteKeyTree.
    if (!change(*values)) return true;
    return WriteValues(folder, *values);
}

// Gives the first exact match or end(); adding or erasing values invalidates the iterator.
auto NamedValue(std::vector<core::KeyStoreValue>& values, std::string_view name) {
    return std::find_if(values.begin(), values.end(),
                        [&](const core::KeyStoreValue& value) { return value.name == name; });
}

}  // namespace

bool CreateKey(std::string_view keyPath) {
    const std::string folder = KeyFolder(keyPath);
    return !folder.empty() && core::MakeFolders(folder, 0700);
}

bool KeyExists(std::string_view keyPath) {
    const std::string folder = KeyFolder(keyPath);
    return !folder.empty() && IsFolder(folder);
}

// Needs no lock, since a rewrite replaces the file whole and a reader meets either the old values
// or the new ones.
std::optional<KeyStoreData> QueryValue(std::string_view keyPath, std::string_view name) {
    const std::string folder = KeyFolder(keyPath);
    if (folder.empty() || !IsFolder(folder)) return std::nullopt;
    auto values = ReadValues(folder);
    if (!values) return std::nullopt;
    const auto found = NamedValue(*values, name);
    if (found == values->end()) return std::nullopt;
    // The values are a private copy made for this call, so the data can be moved out.
    return KeyStoreData{found->type, std::move(found->data)};
}

bool SetValue(std::string_view keyPath, std::string_view name, DWORD type,
              const std::vector<uint8_t>& bytes) {
    return ChangeValues(keyPath, [&](std::vector<core::KeyStoreValue>& values) {
        const auto found = NamedValue(values, name);
        if (found == values.end()) {
            values.push_back({std::string(name), type, bytes});
        } else {
            // Replacing in place keeps the value's position in the stored order; new values go to
            // the end.
            found->type = type;
            found->data = bytes;
        }
        return true;
    });
}

bool SetStringValue(std::string_view keyPath, std::string_view name, std::string_view text) {
    return SetValue(keyPath, name, REG_SZ, std::vector<uint8_t>(text.begin(), text.end()));
}

std::optional<std::string> QueryStringValue(std::string_view keyPath, std::string_view name) {
    const auto value = QueryValue(keyPath, name);
    if (!value || value->type != REG_SZ) return std::nullopt;
    // Without a NUL the whole value is returned; the bytes 'a', 'b', 0, 'c' give "ab".
    const auto end = std::find(value->bytes.begin(), value->bytes.end(), 0);
    return std::string(value->bytes.begin(), end);
}

bool DeleteValue(std::string_view keyPath, std::string_view name) {
    return ChangeValues(keyPath, [&](std::vector<core::KeyStoreValue>& values) {
        const auto found = NamedValue(values, name);
        // Returning false skips the rewrite, and ChangeValues still reports success.
        if (found == values.end()) return false;
        values.erase(found);
        return true;
    });
}

std::optional<std::vector<core::KeyStoreValue>> EnumValues(std::string_view keyPath) {
    const std::string folder = KeyFolder(keyPath);
    if (folder.empty() || !IsFolder(folder)) return std::nullopt;
    return ReadValues(folder);
}

bool DeleteKeyTree(std::string_view keyPath) {
    const std::string folder = KeyFolder(keyPath);
    if (folder.empty()) return false;
    StoreLock lock;
    if (!lock.Held()) return false;
    if (IsFolder(folder)) core::DeleteFolderTree(folder);
    // Success is judged by looking again, so a key that was never there also counts as gone. The
    // store root is accepted too, and then every key goes.
    return !IsFolder(folder);
}

}  // namespace gui
