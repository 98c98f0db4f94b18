// Every write function of the profile engine refuses a line break or NUL in a
// section, key or value: it fails and the file keeps its bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/profile.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// Two sections with CRLF line ends. The tests compare the raw bytes, so rewriting the file with
// other line ends would be noticed as well.
const char kOriginal[] = "[A]\r\nk=v\r\n[B]\r\nx=1\r\n";

// The three characters each in the middle of a text, so that a check on the
// ends alone would miss them.
const std::vector<std::wstring>& BadTexts() {
    // The NUL text needs its length of 3, since a string built from the bare literal would stop
    // after "a". The refused character is at index 1 in each text, where the traces below pick it
    // up.
    static const std::vector<std::wstring> texts{std::wstring(L"a\rb"), std::wstring(L"a\nb"),
                                                 std::wstring(L"a\0b", 3)};
    return texts;
}

struct Writer {
    const char* name;
    // Writes `bad` into the file at `path` in one position; returns the result.
    std::function<bool(const std::string& path, const std::wstring& bad)> write;
};

// Each entry puts the bad text in one position and valid text in the others, so a refusal can only
// come from that position.
std::vector<Writer> Writers() {
    using core::ProfileEntries;
    return {
        {"WriteProfileString section",
         [](const std::string& p, const std::wstring& bad) {
             const std::wstring v = L"v";
             return core::WriteProfileString(p, bad, L"k", &v);
         }},
        {"WriteProfileString key",
         [](const std::string& p, const std::wstring& bad) {
             const std::wstring v = L"v";
             return core::WriteProfileString(p, L"A", bad, &v);
         }},
        {"WriteProfileString value",
         [](const std::string& p, const std::wstring& bad) {
             return core::WriteProfileString(p, L"A", L"k", &bad);
         }},
        {"WriteProfileString delete key",
         [](const std::string& p, const std::wstring& bad) {
             // The file has no such key, but the call must still fail and not pass as a delete
             // with nothing to do.
             return core::WriteProfileString(p, L"A", bad, nullptr);
         }},
        {"DeleteProfileSection",
         [](const std::string& p, const std::wstring& bad) {
             return core::DeleteProfileSection(p, bad);
         }},
        {"WriteProfileSection section",
         [](const std::string& p, const std::wstring& bad) {
             const ProfileEntries entries{{L"k", L"v"}};
             return core::WriteProfileSection(p, bad, &entries);
         }},
        {"WriteProfileSection key",
         [](const std::string& p, const std::wstring& bad) {
             // The bad key comes after a good entry, so the entries have to be checked before the
             // file is touched; writing them one by one would change it before the failure.
             const ProfileEntries entries{{L"k", L"v"}, {bad, L"v"}};
             return core::WriteProfileSection(p, L"A", &entries);
         }},
        {"WriteProfileSection value",
         [](const std::string& p, const std::wstring& bad) {
             const ProfileEntries entries{{L"k", bad}};
             return core::WriteProfileSection(p, L"A", &entries);
         }},
        {"WriteProfileSection delete",
         [](const std::string& p, const std::wstring& bad) {
             return core::WriteProfileSection(p, bad, nullptr);
         }},
    };
}

// The C-string functions cannot carry a NUL inside a text; they get the
// line breaks.
struct WinWriter {
    const char* name;
    std::function<BOOL(const std::wstring& path, const std::wstring& bad)> write;
};

std::vector<WinWriter> WinWriters() {
    // Narrows character by character, which is enough for the ASCII texts and paths used here. The
    // lambdas below capture it by value because they outlive this function.
    const auto narrow = [](const std::wstring& text) {
        return std::string(text.begin(), text.end());
    };
    return {
        {"WritePrivateProfileStringW section",
         [](const std::wstring& p, const std::wstring& bad) {
             return WritePrivateProfileStringW(bad.c_str(), L"k", L"v", p.c_str());
         }},
        {"WritePrivateProfileStringW key",
         [](const std::wstring& p, const std::wstring& bad) {
             return WritePrivateProfileStringW(L"A", bad.c_str(), L"v", p.c_str());
         }},
        {"WritePrivateProfileStringW value",
         [](const std::wstring& p, const std::wstring& bad) {
             return WritePrivateProfileStringW(L"A", L"k", bad.c_str(), p.c_str());
         }},
        {"WritePrivateProfileStringW delete section",
         [](const std::wstring& p, const std::wstring& bad) {
             // A null key asks for the whole section to be deleted, so the section name is the
             // only text left to check.
             return WritePrivateProfileStringW(bad.c_str(), nullptr, nullptr, p.c_str());
         }},
        {"WritePrivateProfileStringA value",
         [narrow](const std::wstring& p, const std::wstring& bad) {
             return WritePrivateProfileStringA("A", "k", narrow(bad).c_str(), narrow(p).c_str());
         }},
        {"WritePrivateProfileStringA key",
         [narrow](const std::wstring& p, const std::wstring& bad) {
             return WritePrivateProfileStringA("A", narrow(bad).c_str(), "v", narrow(p).c_str());
         }},
        {"WritePrivateProfileSectionW section",
         [](const std::wstring& p, const std::wstring& bad) {
             // The list ends with two NULs: the one written here and the one that closes the
             // literal.
             return WritePrivateProfileSectionW(bad.c_str(), L"k=v\0", p.c_str());
         }},
        {"WritePrivateProfileSectionW line",
         [](const std::wstring& p, const std::wstring& bad) {
             // The NUL is added with an explicit length because L"\0" on its own would give an
             // empty string; c_str() supplies the second one that ends the list. The break sits
             // inside the value of a single line.
             const std::wstring list = L"k=" + bad + std::wstring(L"\0", 1);
             return WritePrivateProfileSectionW(L"A", list.c_str(), p.c_str());
         }},
        {"WritePrivateProfileSectionW delete",
         [](const std::wstring& p, const std::wstring& bad) {
             return WritePrivateProfileSectionW(bad.c_str(), nullptr, p.c_str());
         }},
    };
}

class ProfileLineBreakTest : public ::testing::Test {
protected:
    // Runs before each test, so a test starts from the original bytes whatever the one before it
    // wrote.
    void SetUp() override { WriteFile(path_, kOriginal); }
    const std::string path_ = testsupport::HomeRoot() + "/line_breaks.ini";
};

TEST_F(ProfileLineBreakTest, CoreWritersRefuseLineBreaksAndNulEverywhere) {
    for (const Writer& writer : Writers()) {
        for (const std::wstring& bad : BadTexts()) {
            // The character is traced as a number, 13, 10 or 0, because it would not be readable
            // in the output.
            SCOPED_TRACE(std::string(writer.name) + " with character " +
                         std::to_string(static_cast<int>(bad[1])));
            EXPECT_FALSE(writer.write(path_, bad));
            // The file is not restored between cases, so once one writer changes it the cases
            // after it fail too; the first failure is the one to look at.
            EXPECT_EQ(ReadFile(path_), kOriginal);
        }
    }
}

TEST_F(ProfileLineBreakTest, WindowsWritersRefuseLineBreaks) {
    const std::wstring widePath(path_.begin(), path_.end());
    for (const WinWriter& writer : WinWriters()) {
        for (const std::wstring& bad : {std::wstring(L"a\rb"), std::wstring(L"a\nb")}) {
            SCOPED_TRACE(std::string(writer.name) + " with character " +
                         std::to_string(static_cast<int>(bad[1])));
            EXPECT_FALSE(writer.write(widePath, bad));
            EXPECT_EQ(ReadFile(path_), kOriginal);
        }
    }
}

TEST_F(ProfileLineBreakTest, RefusedWriteCreatesNoFile) {
    const std::string missing = testsupport::HomeRoot() + "/never_created.ini";
    // Written as it is, this value would end its own line and add a section VIDEO with WNDNUM=99
    // to the file.
    const std::wstring bad = L"x\r\n[VIDEO]\r\nWNDNUM=99";
    EXPECT_FALSE(core::WriteProfileString(missing, L"CONFIG", L"LAST_FOLDER", &bad));
    EXPECT_TRUE(ReadFile(missing).empty());
    // An empty file would also read as empty text, so only the failed open proves that nothing was
    // created.
    std::ifstream probe(missing);
    EXPECT_FALSE(probe.is_open());
}

TEST_F(ProfileLineBreakTest, OtherControlCharactersAndTabsStillWrite) {
    // Only the characters that end a line are refused.
    const std::wstring value = L"a\tb\x1f" L"c";
    // The literal is in two parts because a hex escape takes every hex digit that follows, and
    // \x1fc would be a different character.
    ASSERT_TRUE(core::WriteProfileString(path_, L"A", L"k", &value));
    // If the key is missing the fallback "?" differs from the value, so that shows as a plain
    // mismatch.
    EXPECT_EQ(core::ReadProfileString(path_, L"A", L"k").value_or(L"?"), value);
}

}  // namespace
