// The saved password of CSetting: ConfigDir()/authz.dat, owner only, with the
// program folder's Theme/authz.dat read when the user has none yet. Neither
// the password nor the scrambling key ever reaches a log line.
#include <sys/stat.h>

#include <string>

#include "app/setting.h"
#include "app/setting_keys.h"
#include "app/store/private_file.h"
#include "foundation/helpers/log.h"
#include "platform/core/folders.h"

namespace {

constexpr char kSavedPasswordFile[] = "authz.dat";

std::string UserFile() { return core::ConfigDir() + kSavedPasswordFile; }

}  // namespace

int CSetting::GetSavePassword() const {
    return ReadInt(setting_key::kPassword, setting_key::kSave, 1);
}

void CSetting::SetSavePassword(int flag) {
    WriteInt(setting_key::kPassword, setting_key::kSave, flag);
}

int CSetting::HasSavedPassword() const { return passwords_.Saved() ? 1 : 0; }

std::vector<SavedPasswordEntry> CSetting::GetSavedPasswords() const { return passwords_.Copy(); }

// The entry counts for this run even when the file cannot be written: a failed write is only
// logged and does not undo Add.
void CSetting::AddSavedPassword(const SavedPasswordEntry& password) {
    passwords_.Add(password);
    WriteSavedPassword();
}

// With a key loaded, the file is not deleted but rewritten as a bare 16-byte header with length 0.
// That decodes to no password, and because the file still exists, LoadSavedPassword does not fall
// back to the program folder's copy.
void CSetting::ClearSavedPassword() {
    passwords_.Reset(std::nullopt);
    WriteSavedPassword();
}

void CSetting::LoadSavedPassword() {
    // The key comes first because the decoding below and each later WriteSavedPassword need it.
    scramblingKey_ = ScramblingKey::Parse(
        ReadWholeText(setting_key::kPassword, setting_key::kScramblingKey).toStdString());
    if (!scramblingKey_) {
        CLog::Write(CLog::GetInstance(), 2,
                    "CSetting: [PASSWORD] KEY is not 40 digits; no password is saved or read");
        // Entries left by an earlier load or by Add go too, so a reload without a key ends with an
        // empty list.
        passwords_.Reset(std::nullopt);
        return;
    }
    // The program folder's copy counts only until the user has a file.
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link counts as the user's file even when its
    // target is missing.
    const std::string file = lstat(UserFile().c_str(), &st) == 0
                                 ? UserFile()
                                 : programFolder_.toStdString() + "Theme/" + kSavedPasswordFile;
    const std::optional<std::string> content = ReadFileHead(file, kAuthzContentSize);
    std::optional<SavedPasswordEntry> saved;
    if (content) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(content->data());
        saved = DecodeAuthzContent({bytes, content->size()}, *scramblingKey_);
        if (!saved)
            CLog::Write(CLog::GetInstance(), 2, "CSetting: authz.dat holds no saved password");
    }
    // An unreadable or undecodable file arrives here with no value, which empties the list as
    // well.
    passwords_.Reset(saved);
}

void CSetting::WriteSavedPassword() const {
    if (!scramblingKey_) {
        CLog::Write(CLog::GetInstance(), 2, "CSetting: no scrambling key; authz.dat not written");
        return;
    }
    if (!WritePrivateFile(UserFile(), EncodeAuthzContent(passwords_.Saved(), *scramblingKey_)))
        CLog::Write(CLog::GetInstance(), 2, "CSetting: authz.dat not written");
}
