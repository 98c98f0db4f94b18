// The saved password of protected recordings: the owner-only authz.dat in the
// user's config folder, the program folder's copy read once, damaged files,
// the scrambling key from Player.ini, and logs that never hold a secret.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/app/app_test_home.h"

namespace {

using apptest::Exists;
using apptest::ModeOf;
using apptest::ReadFile;
using apptest::WriteFile;

// This test's own key; the delivered key appears in no test.
const char kTestKey[] = "7531975319753197531975319753197531975319";

// The rest of the entry stays zero, as padding that comparisons include. The text must not be
// longer than the entry, because the copy does not check.
SavedPasswordEntry Password(const std::string& text) {
    SavedPasswordEntry entry{};
    std::memcpy(entry.data(), text.data(), text.size());
    return entry;
}

// The expected bytes of authz.dat for a given password, or for none. They come from the program's
// own encoder, so the layout itself is checked separately, against literal bytes, in the first two
// tests.
std::string Content(const std::optional<SavedPasswordEntry>& saved) {
    return EncodeAuthzContent(saved, *ScramblingKey::Parse(kTestKey));
}

class SavedPasswordTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        WithKey(kTestKey);
    }
    void WithKey(const std::string& key) {
        WriteFile(ProgramFile("Player.ini"), key.empty() ? "[PASSWORD]\r\n"
                                                         : "[PASSWORD]\r\nKEY=" + key + "\r\n");
    }
    std::string AuthzFile() const { return UserFile("authz.dat"); }
    std::string ThemeFile() const { return ProgramFile("Theme/authz.dat"); }
};

TEST_F(SavedPasswordTest, NothingSavedWritesTheHeaderAlone) {
    CSetting& setting = LoadSettings();
    EXPECT_EQ(setting.HasSavedPassword(), 0);
    EXPECT_TRUE(setting.GetSavedPasswords().empty());
    // Loading alone creates no file; it takes a change, even clearing an already empty list, to
    // write one.
    EXPECT_FALSE(Exists(AuthzFile()));

    setting.ClearSavedPassword();
    const std::string content = ReadFile(AuthzFile());
    // Four magic bytes and twelve zeros: with no password the file ends after its header.
    ASSERT_EQ(content.size(), 16u);
    EXPECT_EQ(content, std::string("\x55\x66\x77\x99", 4) + std::string(12, '\0'));
}

TEST_F(SavedPasswordTest, AThreeCharacterPasswordIsScrambledInAnOwnerOnlyFile) {
    CSetting& setting = LoadSettings();
    setting.AddSavedPassword(Password("\xE9z7"));
    const std::string content = ReadFile(AuthzFile());
    // 16 bytes of header and a password field of 40 bytes, which has the same size however short
    // the password is.
    ASSERT_EQ(content.size(), 56u);
    // The length is stored at offset 8, lowest byte first.
    EXPECT_EQ(content.substr(8, 4), std::string("\x03\0\0\0", 4));
    const std::string plain = "\xE9z7";
    // Each password byte has the key character at the same position added to it, modulo 256. The
    // first is 0xE9, or 233, plus '7', or 55, which makes 288 and is stored as 32. The unsigned
    // casts keep this correct for characters above 127.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<uint8_t>(content[16 + i]),
                  static_cast<uint8_t>(static_cast<uint8_t>(plain[i]) + kTestKey[i]));
    // Only the password's own bytes are scrambled; the padding after them stays zero.
    EXPECT_EQ(content.substr(19), std::string(37, '\0'));
    EXPECT_EQ(ModeOf(AuthzFile()), 0600u);
    EXPECT_EQ(ModeOf(core::ConfigDir()), 0700u);
    EXPECT_EQ(setting.HasSavedPassword(), 1);

    CSetting& fresh = LoadSettings();
    EXPECT_EQ(fresh.GetSavedPasswords(), std::vector<SavedPasswordEntry>{Password(plain)});
}

TEST_F(SavedPasswordTest, TheProgramFolderCopyIsReadAndNeverWritten) {
    ASSERT_TRUE(core::MakeFolders(ProgramFile("Theme"), 0700));
    const std::string theme = Content(Password("shop"));
    WriteFile(ThemeFile(), theme);
    CSetting& setting = LoadSettings();
    EXPECT_EQ(setting.GetSavedPasswords(), std::vector<SavedPasswordEntry>{Password("shop")});
    // The program folder's password is used from where it lies and is not copied to the user's
    // folder until something is saved.
    EXPECT_FALSE(Exists(AuthzFile()));

    setting.AddSavedPassword(Password("depot"));
    EXPECT_EQ(ReadFile(ThemeFile()), theme);
    EXPECT_EQ(ReadFile(AuthzFile()), Content(Password("depot")));

    // From now on the user's file wins, even when it is damaged.
    EXPECT_EQ(LoadSettings().GetSavedPasswords(),
              std::vector<SavedPasswordEntry>{Password("depot")});
    // The program folder still holds a readable "shop" at this point, yet nothing is loaded: a
    // user's file that exists is never skipped in favour of the copy.
    WriteFile(AuthzFile(), "damaged");
    EXPECT_TRUE(LoadSettings().GetSavedPasswords().empty());
}

TEST_F(SavedPasswordTest, DamagedFilesLeaveNothingSaved) {
    ASSERT_TRUE(core::MakeFolders(ProgramFile("Theme"), 0700));
    const std::string good = Content(Password("abc"));
    std::string wrongMagic = good;
    wrongMagic[3] = '\x98';
    std::string length41 = good;
    // One more than the 40 bytes of the password field, so a reader that believed it would run
    // past the end.
    length41[8] = 41;
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"empty", ""},
        {"short", good.substr(0, 10)},
        {"cut in the password", good.substr(0, 40)},
        {"wrong magic", wrongMagic},
        {"length 41", length41},
        {"not the unwrapped form", "protected block of another system, 48 bytes long"},
    };
    for (const auto& file : files) {
        for (const std::string& where : {AuthzFile(), ThemeFile()}) {
            SCOPED_TRACE(std::string(file.name) + " in " + where);
            // Both files go before each round. A user's file left over from the round before would
            // hide the program folder's copy, and that half of the cases would test nothing.
            unlink(AuthzFile().c_str());
            unlink(ThemeFile().c_str());
            WriteFile(where, file.bytes);
            const CSetting& setting = LoadSettings();
            EXPECT_EQ(setting.HasSavedPassword(), 0);
            EXPECT_TRUE(setting.GetSavedPasswords().empty());
        }
    }
}

TEST_F(SavedPasswordTest, TheListGrowsDuringARunAndTheFileKeepsTheLast) {
    CSetting& setting = LoadSettings();
    setting.AddSavedPassword(Password("first"));
    setting.AddSavedPassword(Password("second"));
    EXPECT_EQ(setting.GetSavedPasswords(),
              (std::vector<SavedPasswordEntry>{Password("first"), Password("second")}));
    // The file has room for one password, so each save replaces the one before, while the list in
    // memory keeps both until the next load.
    EXPECT_EQ(ReadFile(AuthzFile()), Content(Password("second")));
    EXPECT_EQ(LoadSettings().GetSavedPasswords(),
              std::vector<SavedPasswordEntry>{Password("second")});

    CSetting& next = LoadSettings();
    next.ClearSavedPassword();
    EXPECT_EQ(next.HasSavedPassword(), 0);
    EXPECT_TRUE(next.GetSavedPasswords().empty());
    EXPECT_EQ(ReadFile(AuthzFile()), Content(std::nullopt));
}

TEST_F(SavedPasswordTest, WithoutAValidKeyNothingIsSavedOrRead) {
    // No key at all, one that is a character too short, and one of the right length that ends in a
    // letter.
    for (const std::string& key : {std::string(), std::string(kTestKey).substr(0, 39),
                                   std::string(kTestKey).substr(0, 39) + "x"}) {
        SCOPED_TRACE("key \"" + key + "\"");
        // Encoded with the valid key, so the file itself is in order and only the key in the
        // settings can stop it from being read.
        const std::string saved = Content(Password("kept"));
        WriteFile(AuthzFile(), saved);
        WriteFile(SettingsFile(), key.empty() ? "" : "[PASSWORD]\r\nKEY=" + key + "\r\n");
        CSetting& setting = LoadSettings();
        EXPECT_EQ(setting.HasSavedPassword(), 0);
        setting.AddSavedPassword(Password("typed"));
        setting.ClearSavedPassword();
        // Neither adding nor clearing may touch the file while the key is unusable, so the
        // password becomes readable again once the key is back.
        EXPECT_EQ(ReadFile(AuthzFile()), saved);
    }
}

TEST_F(SavedPasswordTest, NoLogHoldsThePasswordOrTheKey) {
    CSetting& setting = LoadSettings();
    setting.AddSavedPassword(Password("Zq8-secret"));
    // The log is filled from three situations: a normal save, a damaged password file and a key
    // that is too short.
    WriteFile(AuthzFile(), "damaged");
    LoadSettings();
    WriteFile(SettingsFile(), "[PASSWORD]\r\nKEY=" + std::string(kTestKey).substr(0, 39) + "\r\n");
    LoadSettings().AddSavedPassword(Password("Zq8-secret"));

    const std::string log = LogText();
    // An empty log would let the two searches below succeed without proving anything.
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.find("Zq8-secret"), std::string::npos);
    // The first 39 characters are the short key itself and also the start of the full one, so a
    // single search covers both.
    EXPECT_EQ(log.find(std::string(kTestKey).substr(0, 39)), std::string::npos);
}

}  // namespace
