// The profile engine against real files in the test's private home: lookup
// and truncation rules, byte-exact rewrites in every encoding, deletion,
// links, and readers racing a writer.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/atomic_file.h"
#include "platform/core/codec.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/utf8_text.h"

namespace {

using testsupport::ReadFile;
using testsupport::Wide;
using testsupport::WriteFile;

// Replaces every "\n" of a template with the line end under test.
std::wstring WithLineEnds(std::wstring_view text, std::wstring_view lineEnd) {
    // Templates carry bare "\n" only, so each one stands for one line end: with CR LF, "a\nb\n"
    // grows from 4 to 6 characters.
    std::wstring out;
    for (const wchar_t c : text) {
        if (c == L'\n')
            out += lineEnd;
        else
            out += c;
    }
    return out;
}

// The names of the folder's entries, sorted, to catch temporary files left behind.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened gives an empty list, which then fails the comparison with the
    // names a test expects.
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // readdir returns entries in no fixed order, so only the sorted list can be compared with a
    // literal one.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a folder of its own below the test home and removes it with all its content
// afterwards. Tests may therefore reuse file names, and FolderEntries sees only what the running
// test and the code under test left there.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins suite and test, as in "ProfileTest.LookupRules". The suite has to
        // be part of it because AtomicFileTest is an alias of this same fixture.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = testsupport::HomeRoot() + "/tmp/" + info->test_suite_name() + "." + info->name();
        // A death-test child runs SetUp again on the parent's folder.
        ASSERT_TRUE(mkdir(folder_.c_str(), 0700) == 0 || errno == EEXIST) << folder_;
    }
    void TearDown() override { testsupport::RemoveTree(folder_); }

    // The name may hold a slash, as in "taken/inner"; nothing here creates the folder in between.
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    std::wstring WidePath(const std::string& name) const { return Wide(Path(name)); }

    std::string folder_;
};

// Restores the ANSI code page a test switched.
struct AnsiCodePage {
    explicit AnsiCodePage(UINT codePage) { core::SetAnsiCodePageForTesting(codePage); }
    // Being a destructor, this also runs when a failed ASSERT leaves the test early, so later
    // tests do not inherit the code page.
    ~AnsiCodePage() { core::SetAnsiCodePageForTesting(CP_ACP); }
};

// One file holds a line for each parsing rule, and the table asks for them one by one. The result
// tells two cases apart: nullopt means there is no such key, while an empty string means the key
// is there with nothing after its equals sign.
TEST_F(ProfileTest, LookupRules) {
    WriteFile(Path("rules.ini"),
               "orphan=before any section\r\n"
               "[Main]\r\n"
               "Name=first\r\n"
               "name=second\r\n"
               "  Padded  =   spaced value   \r\n"
               "Double=\"quoted \"\r\n"
               "Single='it'\r\n"
               "Mismatched=\"abc'\r\n"
               "Lone=\"\r\n"
               "Inner=a \"b\" c\r\n"
               "Url=a=b\r\n"
               "Empty=\r\n"
               ";Commented=yes\r\n"
               "  ; Indented=yes\r\n"
               "NoEquals\r\n"
               "[ Spaced ] trailing text\r\n"
               "k=spaced section\r\n"
               "[MAIN]\r\n"
               "Name=shadowed\r\n"
               "OnlyInSecond=shadowed\r\n"
               "[\xC3\x84x]\r\n"
               "k=umlaut\r\n"
               "[]\r\n"
               "k=empty section name\r\n");
    // Blanks around a value go first, then one matching pair of quotes, so the blank inside
    // "quoted " survives. A lone quote or a pair that does not match stays in the value. The line
    // splits at its first equals sign: Url=a=b gives "a=b". A second [MAIN] is not searched, even
    // for a key the first section lacks.
    const struct {
        const wchar_t* section;
        const wchar_t* key;
        std::optional<std::wstring> expected;
    } cases[] = {
        {L"Main", L"Name", L"first"},
        {L"mAIN", L"NAME", L"first"},
        {L"Main", L"padded", L"spaced value"},
        {L"Main", L"Double", L"quoted "},
        {L"Main", L"Single", L"it"},
        {L"Main", L"Mismatched", L"\"abc'"},
        {L"Main", L"Lone", L"\""},
        {L"Main", L"Inner", L"a \"b\" c"},
        {L"Main", L"Url", L"a=b"},
        {L"Main", L"Empty", L""},
        {L"Main", L";Commented", std::nullopt},
        {L"Main", L"Commented", std::nullopt},
        {L"Main", L"; Indented", std::nullopt},
        {L"Main", L"NoEquals", std::nullopt},
        {L"Main", L"OnlyInSecond", std::nullopt},
        {L"Main", L"Missing", std::nullopt},
        {L"", L"orphan", std::nullopt},
        {L"Spaced", L"k", L"spaced section"},
        {L"\u00C4x", L"k", L"umlaut"},
        {L"\u00E4x", L"k", std::nullopt},  // only ASCII folds
        {L"Absent", L"k", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.section << "] " << c.key);
        EXPECT_EQ(core::ReadProfileString(Path("rules.ini"), c.section, c.key), c.expected);
    }
    // "[]" is a section like any other; keys before the first header belong to none.
    EXPECT_EQ(core::ReadProfileString(Path("rules.ini"), L"", L"k"), L"empty section name");
    // A file that does not exist reads like a missing key, not like an error of its own.
    EXPECT_EQ(core::ReadProfileString(Path("missing.ini"), L"Main", L"Name"), std::nullopt);
}

// The default of 77 equals no number in the file, so it shows when the default was taken: for a
// missing key and for an empty value. A value without digits, such as "abc" or "-", gives 0
// instead.
TEST_F(ProfileTest, IntegersReadSignAndLeadingDigits) {
    WriteFile(Path("numbers.ini"),
               "[N]\nplain=42\nnegative=-5\nplus=+7\ntrailing=12abc\nletters=abc\nsign=-\n"
               "empty=\nquoted=\"9\"\nwraps=4294967297\nspaced=  8  \n");
    const struct {
        const char* key;
        int expected;
    } cases[] = {
        {"plain", 42}, {"negative", -5}, {"plus", 7},    {"trailing", 12}, {"letters", 0},
        {"sign", 0},   {"empty", 77},    {"quoted", 9},  {"wraps", 1},     {"spaced", 8},
        {"missing", 77},
    };
    const std::string file = Path("numbers.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The function returns an unsigned number, so -5 arrives as 4294967291 and the cast turns
        // it back. The "wraps" row is 2^32 + 1, of which the low 32 bits leave 1.
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("N", c.key, 77, file.c_str())),
                  c.expected);
        // The wide call must agree with the narrow one, and its lower-case section name must still
        // find [N].
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(L"n", Wide(c.key).c_str(), 77,
                                                         Wide(file).c_str())),
                  c.expected);
    }
    EXPECT_EQ(GetPrivateProfileIntA("N", "plain", 3, Path("missing.ini").c_str()), 3u);
}

// The size counts the terminator, so at most size - 1 characters are copied and the return value
// is the number copied. With size 4, "abcdef" gives "abc" and 3. A default value is cut by the
// same rule: "fallback" at size 5 becomes "fall".
TEST_F(ProfileTest, StringReadsAreCutAtBufferSizeMinusOne) {
    WriteFile(Path("cut.ini"), "[S]\nword=abcdef\n");
    const std::wstring file = WidePath("cut.ini");
    const struct {
        const wchar_t* key;
        const wchar_t* defaultValue;
        DWORD size;
        DWORD expectedCount;
        std::wstring expected;
    } cases[] = {
        {L"word", L"", 1, 0, L""},
        {L"word", L"", 4, 3, L"abc"},
        {L"word", L"", 6, 5, L"abcde"},
        {L"word", L"", 7, 6, L"abcdef"},
        {L"word", L"", 64, 6, L"abcdef"},
        {L"none", L"fallback", 5, 4, L"fall"},
        {L"none", L"fallback", 64, 8, L"fallback"},
        {L"none", L"  padded  ", 64, 8, L"  padded"},  // the default loses its trailing blanks
        {L"none", nullptr, 64, 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " size " << c.size);
        // The vector is one element longer than the size passed on, and that last '#' must survive
        // the call.
        std::vector<wchar_t> out(c.size + 1, L'#');
        EXPECT_EQ(GetPrivateProfileStringW(L"S", c.key, c.defaultValue, out.data(), c.size,
                                           file.c_str()),
                  c.expectedCount);
        // Building the string from the bare pointer stops at the first NUL, so this also checks
        // that the terminator stands right after the copied text.
        EXPECT_EQ(std::wstring(out.data()), c.expected);
        EXPECT_EQ(out[c.size], L'#') << "wrote past the buffer";
    }
    // With size 0 there is no room even for a terminator, so the buffer must stay as it was.
    wchar_t untouched = L'#';
    EXPECT_EQ(GetPrivateProfileStringW(L"S", L"word", L"", &untouched, 0, file.c_str()), 0u);
    EXPECT_EQ(untouched, L'#');
}

// Sizes and counts are in bytes here, and the cut falls between characters. At size 3 two bytes
// are free for text, but after "h" the next letter needs two of its own, so the count is 1 and not
// 2.
TEST_F(ProfileTest, NarrowReadsCountBytesAndKeepWholeCharacters) {
    WriteFile(Path("narrow.ini"), "[S]\nword=h\xC3\xA9llo\n");
    const std::string file = Path("narrow.ini");
    const struct {
        DWORD size;
        DWORD expectedCount;
        std::string expected;
    } cases[] = {
        {2, 1, "h"},
        {3, 1, "h"},  // the two bytes of the accented letter do not fit
        {4, 3, "h\xC3\xA9"},
        {7, 6, "h\xC3\xA9llo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<char> out(c.size + 1, '#');
        EXPECT_EQ(GetPrivateProfileStringA("s", "WORD", "", out.data(), c.size, file.c_str()),
                  c.expectedCount);
        EXPECT_EQ(std::string(out.data()), c.expected);
        EXPECT_EQ(out[c.size], '#');
    }
}

// A list is a run of names, each ended by a NUL, with one more NUL after the last. A list that
// fits returns its length without that final NUL: "A", NUL, "BC", NUL is 5. A cut list keeps size
// - 2 characters so that both closing NULs fit: size 5 keeps 3, "A", NUL, "B".
TEST_F(ProfileTest, ListsAreDoubleNulTerminatedAndCutAtSizeMinusTwo) {
    WriteFile(Path("lists.ini"),
               "[A]\nx=1\n y = \"q\" \nX=dup\nnoequals\n;c=1\n[BC]\n[a]\nz=hidden\n");
    const std::wstring file = WidePath("lists.ini");
    // Refills the buffer before each call, so leftovers of a longer list cannot pass for the
    // output of a shorter one.
    auto names = [&](DWORD size, std::vector<wchar_t>& out) {
        out.assign(size + 1, L'#');
        return GetPrivateProfileSectionNamesW(out.data(), size, file.c_str());
    };
    std::vector<wchar_t> out;
    // Full list "A\0BC\0\0": the duplicate [a] is listed once.
    const struct {
        DWORD size;
        DWORD expectedCount;
        std::wstring expected;
    } cases[] = {
        {64, 5, std::wstring(L"A\0BC\0\0", 6)},
        {6, 5, std::wstring(L"A\0BC\0\0", 6)},
        {5, 3, std::wstring(L"A\0B\0\0", 5)},
        {4, 2, std::wstring(L"A\0\0\0", 4)},
        {2, 0, std::wstring(L"\0\0", 2)},
        {1, 0, std::wstring(L"\0", 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(names(c.size, out), c.expectedCount);
        // The lists hold NULs, so both sides are built with an explicit length; a bare pointer
        // would compare the first name only.
        EXPECT_EQ(std::wstring(out.data(), c.expected.size()), c.expected);
        EXPECT_EQ(out[c.size], L'#');
    }

    // The same lists through GetPrivateProfileString's null section and key.
    wchar_t buffer[64];
    // A null section asks for the section names, and the key is ignored.
    EXPECT_EQ(GetPrivateProfileStringW(nullptr, L"ignored", L"d", buffer, 64, file.c_str()), 5u);
    EXPECT_EQ(std::wstring(buffer, 6), std::wstring(L"A\0BC\0\0", 6));
    // A null key asks for the section's keys. X repeats x, "noequals" has no equals sign, ";c" is
    // a comment and z belongs to the second [a], so only x and y remain: two letters and two NULs
    // make 4.
    EXPECT_EQ(GetPrivateProfileStringW(L"a", nullptr, L"d", buffer, 64, file.c_str()), 4u);
    EXPECT_EQ(std::wstring(buffer, 5), std::wstring(L"x\0y\0\0", 5));
    // [BC] exists but has no keys; the result is an empty list and not the default "d".
    EXPECT_EQ(GetPrivateProfileStringW(L"BC", nullptr, L"d", buffer, 64, file.c_str()), 0u);
    EXPECT_EQ(buffer[0], L'\0');
    char narrow[64];
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", narrow, 64,
                                       Path("lists.ini").c_str()),
              5u);
    EXPECT_EQ(std::string(narrow, 6), std::string("A\0BC\0\0", 6));

    // A section lists its first lines of each key as "key=value", quotes kept.
    EXPECT_EQ(GetPrivateProfileSectionW(L"A", buffer, 64, file.c_str()), 10u);
    EXPECT_EQ(std::wstring(buffer, 11), std::wstring(L"x=1\0y=\"q\"\0\0", 11));
    // Size 8 leaves 6 characters before the two closing NULs, so the second entry is cut in its
    // middle, right after "y=".
    EXPECT_EQ(GetPrivateProfileSectionW(L"A", buffer, 8, file.c_str()), 6u);
    EXPECT_EQ(std::wstring(buffer, 8), std::wstring(L"x=1\0y=\0\0", 8));
    EXPECT_EQ(GetPrivateProfileSectionW(L"None", buffer, 64, file.c_str()), 0u);
    EXPECT_EQ(buffer[0], L'\0');

    const core::ProfileEntries expected{{L"x", L"1"}, {L"y", L"\"q\""}};
    EXPECT_EQ(core::ProfileSection(Path("lists.ini"), L"a"), expected);
    // A missing file has no sections, so the list is empty.
    EXPECT_EQ(core::ProfileSectionNames(Path("missing.ini")), std::vector<std::wstring>{});
}

// One way to store the same text: the bytes in front of it, the width of its units and its line
// end.
struct EncodingCase {
    const char* name;
    std::string bom;
    bool utf16;
    const wchar_t* lineEnd;
};

// Files without a BOM get UTF-8 bytes as well, so the plain cases rely on UTF-8 being the ANSI
// code page while no AnsiCodePage object is alive.
std::string Encoded(const EncodingCase& encoding, std::wstring_view text) {
    return encoding.bom +
           (encoding.utf16 ? core::EncodeUtf16Le(text) : core::EncodeText(CP_UTF8, text));
}

// The expected text is kept as a template with "\n" and is encoded only for the comparison. The
// same three edits thus serve all six encodings, and a changed byte anywhere else in the file
// fails the test.
TEST_F(ProfileTest, RewritesChangeOnlyTheEditedLinesInEveryEncoding) {
    const EncodingCase encodings[] = {
        {"utf16 crlf", "\xFF\xFE", true, L"\r\n"},
        {"utf16 lf", "\xFF\xFE", true, L"\n"},
        {"utf8 bom crlf", "\xEF\xBB\xBF", false, L"\r\n"},
        {"utf8 bom lf", "\xEF\xBB\xBF", false, L"\n"},
        {"plain crlf", "", false, L"\r\n"},
        {"plain lf", "", false, L"\n"},
    };
    const std::wstring original =
        L"; written by hand\n"
        L"[Display]\n"
        L"Width = 800\n"
        L"Title=\"Vehicle 7 \u2014 \u5317\u4EAC\"\n"
        L"\n"
        L"[Audio]\n"
        L"Volume=5\n"
        L"; muted channels\n"
        L"Mute=1,3\n"
        L"\n"
        L"; the end\n";
    for (const auto& encoding : encodings) {
        SCOPED_TRACE(encoding.name);
        const std::string path = Path("roundtrip.ini");
        const std::wstring widePath = Wide(path);
        WriteFile(path, Encoded(encoding, WithLineEnds(original, encoding.lineEnd)));

        // The title holds characters outside ASCII, so it reads back correctly only if the
        // encoding was recognised.
        wchar_t title[64];
        GetPrivateProfileStringW(L"display", L"title", L"", title, 64, widePath.c_str());
        EXPECT_STREQ(title, L"Vehicle 7 \u2014 \u5317\u4EAC");

        std::wstring expected = original;
        ASSERT_TRUE(WritePrivateProfileStringW(L"DISPLAY", L"width", L"1024", widePath.c_str()));
        // The 11 is the length of "Width = 800". The edited line loses the blanks around its
        // equals sign but keeps the file's spelling of the key, although the call said "width".
        expected.replace(expected.find(L"Width = 800"), 11, L"Width=1024");
        EXPECT_EQ(ReadFile(path), Encoded(encoding, WithLineEnds(expected, encoding.lineEnd)));

        // A new key goes after the section's last key, a new section at the end.
        ASSERT_TRUE(WritePrivateProfileStringW(L"Audio", L"Balance", L"\u00B10", widePath.c_str()));
        // The new line goes right below Mute, before the blank line and the closing comment. The
        // escape takes exactly four digits, so the value is U+00B1 followed by the digit 0.
        expected.replace(expected.find(L"Mute=1,3\n"), 9, L"Mute=1,3\nBalance=\u00B10\n");
        ASSERT_TRUE(WritePrivateProfileStringW(L"Net", L"Port", L"80", widePath.c_str()));
        // The new section follows the last comment directly, with no blank line in between.
        expected += L"[Net]\nPort=80\n";
        EXPECT_EQ(ReadFile(path), Encoded(encoding, WithLineEnds(expected, encoding.lineEnd)));
        EXPECT_EQ(core::ReadProfileString(path, L"audio", L"balance"), L"\u00B10");
    }
}

TEST_F(ProfileTest, UntouchedLinesKeepTheirBytes) {
    // Invalid UTF-8, a stray NUL, mixed line ends and a missing final line end
    // all survive an edit elsewhere in the file.
    constexpr char kUntouched[] = "junk=\xC3(\xFF\r\n[S]\nodd=a\0b\r\n";
    // The explicit length keeps the NUL inside the literal and drops only the terminator; from a
    // bare pointer the string would end at "odd=a".
    const std::string untouched(kUntouched, sizeof kUntouched - 1);
    WriteFile(Path("raw.ini"), untouched + "k=1");
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "2", Path("raw.ini").c_str()));
    // Editing the last line does not add the line end it lacked.
    EXPECT_EQ(ReadFile(Path("raw.ini")), untouched + "k=2");
    ASSERT_TRUE(WritePrivateProfileStringA("S", "new", "3", Path("raw.ini").c_str()));
    // To add a key, the unfinished last line must first be closed, here with CR LF. The new last
    // line is left open as the old one was.
    EXPECT_EQ(ReadFile(Path("raw.ini")), untouched + "k=2\r\nnew=3");

    // Truncated UTF-16: the odd last byte stays where it was.
    const std::string utf16 = "\xFF\xFE" + core::EncodeUtf16Le(L"[S]\r\nk=1\r\ntail=x") + "\x41";
    WriteFile(Path("odd.ini"), utf16);
    // The single byte left over at the end decodes to one U+FFFD.
    EXPECT_EQ(core::ReadProfileString(Path("odd.ini"), L"S", L"tail"), L"x\uFFFD");
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "2", Path("odd.ini").c_str()));
    EXPECT_EQ(ReadFile(Path("odd.ini")),
              "\xFF\xFE" + core::EncodeUtf16Le(L"[S]\r\nk=2\r\ntail=x") + "\x41");
    // A key added after it keeps the units aligned: the stray byte is written as it reads.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "new", "3", Path("odd.ini").c_str()));
    // Left raw, the byte 0x41 would pair with the first byte of the CR after it and shift the
    // units that follow by one byte.
    EXPECT_EQ(ReadFile(Path("odd.ini")),
              "\xFF\xFE" + core::EncodeUtf16Le(L"[S]\r\nk=2\r\ntail=x\uFFFD\r\nnew=3"));
}

TEST_F(ProfileTest, PlainFilesUseTheAnsiCodePage) {
    // The object needs a name: an unnamed temporary would restore the code page at the end of this
    // statement.
    const AnsiCodePage gbk(936);
    const std::string path = Path("gbk.ini");
    WriteFile(path, core::EncodeText(936, L"[\u540D\u79F0]\r\n\u952E=\u503C\r\n"));
    EXPECT_EQ(core::ReadProfileString(path, L"\u540D\u79F0", L"\u952E"), L"\u503C");
    const std::wstring changed = L"\u65B0\u503C";
    // A rewrite of an existing file without a BOM encodes the new value in the code page the file
    // was read with.
    ASSERT_TRUE(core::WriteProfileString(path, L"\u540D\u79F0", L"\u952E", &changed));
    EXPECT_EQ(ReadFile(path), core::EncodeText(936, L"[\u540D\u79F0]\r\n\u952E=\u65B0\u503C\r\n"));

    // A new file is UTF-8 without a BOM with CR LF, whatever the code page.
    const std::wstring value = L"\u65B0";
    // Code page 936 is still in force here, yet U+65B0 is stored as the three UTF-8 bytes E6 96
    // B0.
    ASSERT_TRUE(core::WriteProfileString(Path("new.ini"), L"S", L"k", &value));
    EXPECT_EQ(ReadFile(Path("new.ini")), "[S]\r\nk=\xE6\x96\xB0\r\n");
}

TEST_F(ProfileTest, BareFileNameLivesInTheConfigFolder) {
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", "bare-name-test.ini"));
    // The name is appended without a separator, so ConfigDir must end in one.
    const std::string expectedPath = core::ConfigDir() + "bare-name-test.ini";
    EXPECT_EQ(core::ResolveProfilePath("bare-name-test.ini"), expectedPath);
    EXPECT_EQ(ReadFile(expectedPath), "[S]\r\nk=v\r\n");
    char out[8];
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", out, 8, "bare-name-test.ini"), 1u);
    EXPECT_STREQ(out, "v");
    // This file lies outside the test's own folder, so TearDown does not remove it.
    unlink(expectedPath.c_str());
}

TEST_F(ProfileTest, DeletingKeysAndSections) {
    const std::string file = Path("delete.ini");
    const std::wstring wideFile = Wide(file);
    const std::string original =
        "[Keep]\r\na=1\r\n\r\n"
        "[Gone]\r\nb=2\r\n\r\n"
        "[Keys]\r\nx=1\r\nX=2\r\ny=3\r\n\r\n"
        "[gone]\r\nc=3\r\n";
    // The file repeats a key (x and X) and a section ([Gone] and [gone]) in different case, so a
    // deletion that stopped at the first match would leave a line behind.
    WriteFile(file, original);

    // A null value deletes every line of the key; a null key the section and its duplicates.
    ASSERT_TRUE(WritePrivateProfileStringW(L"keys", L"x", nullptr, wideFile.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(L"GONE", nullptr, nullptr, wideFile.c_str()));
    // A deleted section takes the blank line below it along, while the blank line after [Keep]
    // belongs to that section and stays.
    EXPECT_EQ(ReadFile(file), "[Keep]\r\na=1\r\n\r\n[Keys]\r\ny=3\r\n\r\n");
    EXPECT_EQ(core::ReadProfileString(file, L"Keys", L"x"), std::nullopt);
    EXPECT_EQ(core::ReadProfileString(file, L"Gone", L"c"), std::nullopt);

    // Deleting what is not there succeeds and leaves the bytes alone.
    const std::string before = ReadFile(file);
    EXPECT_TRUE(WritePrivateProfileStringW(L"Keys", L"absent", nullptr, wideFile.c_str()));
    EXPECT_TRUE(WritePrivateProfileSectionW(L"Absent", nullptr, wideFile.c_str()));
    EXPECT_EQ(ReadFile(file), before);
    // On a missing file, deleting succeeds because there is nothing to remove.
    EXPECT_TRUE(core::WriteProfileString(Path("never.ini"), L"S", L"k", nullptr));
    EXPECT_TRUE(core::DeleteProfileSection(Path("never.ini"), L"S"));
    EXPECT_EQ(access(Path("never.ini").c_str(), F_OK), -1) << "a deletion created the file";

    EXPECT_TRUE(WritePrivateProfileSectionW(L"keep", nullptr, wideFile.c_str()));
    EXPECT_EQ(ReadFile(file), "[Keys]\r\ny=3\r\n\r\n");
    // Without a section name the call has nothing to act on and reports failure.
    EXPECT_FALSE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, wideFile.c_str()));
}

TEST_F(ProfileTest, WritingASectionReplacesItsLines) {
    const std::string file = Path("section.ini");
    const std::wstring wideFile = Wide(file);
    WriteFile(file, "[A]\nold=1\n; note\nother=2\n\n[B]\nb=1\n");
    // The literal ends in a written NUL plus the compiler's own terminator, which together close
    // the list. The old keys and the comment between them go, but the blank line before [B] stays.
    ASSERT_TRUE(WritePrivateProfileSectionW(L"a", L"n1=x\0n2=\"y\"\0", wideFile.c_str()));
    EXPECT_EQ(ReadFile(file), "[A]\nn1=x\nn2=\"y\"\n\n[B]\nb=1\n");

    const core::ProfileEntries entries{{L"p", L"1"}, {L"q", L"2"}};
    // C is new and goes to the end of the file. B is replaced afterwards, with [C] right behind
    // it, so the rewrite must stop at the next header.
    ASSERT_TRUE(core::WriteProfileSection(file, L"C", &entries));
    ASSERT_TRUE(core::WriteProfileSection(file, L"B", &entries));
    EXPECT_EQ(ReadFile(file), "[A]\nn1=x\nn2=\"y\"\n\n[B]\np=1\nq=2\n[C]\np=1\nq=2\n");
    EXPECT_EQ(core::ProfileSection(file, L"c"), entries);

    // An empty list removes the section's lines but keeps its header, whereas the null pointer
    // below removes the header too.
    ASSERT_TRUE(WritePrivateProfileSectionW(L"C", L"\0", wideFile.c_str()));
    EXPECT_EQ(ReadFile(file), "[A]\nn1=x\nn2=\"y\"\n\n[B]\np=1\nq=2\n[C]\n");
    ASSERT_TRUE(core::WriteProfileSection(file, L"B", nullptr));
    EXPECT_EQ(ReadFile(file), "[A]\nn1=x\nn2=\"y\"\n\n[C]\n");
}

TEST_F(ProfileTest, LinkedFileKeepsItsLinkAndMode) {
    const std::string target = Path("real.ini");
    const std::string link = Path("link.ini");
    WriteFile(target, "[S]\nk=1\n");
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // The link is relative, so it resolves against the folder that holds the link, not the working
    // directory.
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);

    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "2", link.c_str()));
    struct stat st {};
    // lstat looks at the link itself; a write that renamed a new file over the link would leave a
    // regular file here.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the file type bits and leaves only the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(target), "[S]\nk=2\n");
    EXPECT_EQ((std::vector<std::string>{"link.ini", "real.ini"}), FolderEntries(folder_));
}

TEST_F(ProfileTest, UnreadableOrMisplacedFilesGiveDefaultsAndFailedWrites) {
    ASSERT_EQ(mkdir(Path("folder.ini").c_str(), 0700), 0);
    WriteFile(Path("file"), "not a folder");
    // The three paths fail in different ways: the first names a folder, the second goes through a
    // regular file as if it were a folder, and the third is empty.
    for (const std::string& path : {Path("folder.ini"), Path("file/inside.ini"), std::string()}) {
        SCOPED_TRACE(path);
        char out[16];
        EXPECT_EQ(GetPrivateProfileStringA("S", "k", "def", out, 16, path.c_str()), 3u);
        EXPECT_STREQ(out, "def");
        EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", path.c_str()));
    }
    EXPECT_EQ((std::vector<std::string>{"file", "folder.ini"}), FolderEntries(folder_));
}

// WriteFile and unlink change the file without going through the profile functions, so each read
// has to notice the change by itself.
TEST_F(ProfileTest, OutsideEditsAreSeen) {
    const std::string file = Path("edited.ini");
    WriteFile(file, "[S]\nk=1\n");
    EXPECT_EQ(core::ReadProfileString(file, L"S", L"k"), L"1");
    WriteFile(file, "[S]\nk=22\n");
    EXPECT_EQ(core::ReadProfileString(file, L"S", L"k"), L"22");
    unlink(file.c_str());
    EXPECT_EQ(core::ReadProfileString(file, L"S", L"k"), std::nullopt);
}

TEST_F(ProfileTest, ReadersNeverMissAKeyWhileAnotherThreadRewrites) {
    const std::string file = Path("busy.ini");
    const std::wstring wideFile = Wide(file);
    WriteFile(file, "[Data]\r\nStable=yes\r\nCounter=0\r\n");
    std::atomic<bool> done{false};
    // Counts two kinds of bad read: Stable not being "yes", and Counter falling below an earlier
    // value. A missing Counter reads as -1, below the starting 0, and so counts as a step back
    // too.
    auto reader = [&](int& misses, int& backwards) {
        int last = 0;
        while (!done.load()) {
            wchar_t stable[8];
            GetPrivateProfileStringW(L"Data", L"Stable", L"", stable, 8, wideFile.c_str());
            if (std::wstring(stable) != L"yes") ++misses;
            const int counter =
                static_cast<int>(GetPrivateProfileIntW(L"Data", L"Counter", -1, wideFile.c_str()));
            if (counter < last) ++backwards;
            last = counter;
        }
    };
    // Each reader has its own pair of counters, and the test reads them only after the joins, so
    // they need not be atomic.
    int misses[2] = {0, 0};
    int backwards[2] = {0, 0};
    // std::thread copies its arguments, so std::ref is needed for the counts to reach these
    // arrays.
    std::thread first(reader, std::ref(misses[0]), std::ref(backwards[0]));
    std::thread second(reader, std::ref(misses[1]), std::ref(backwards[1]));
    bool allWritten = true;
    for (int i = 1; i <= 1000; ++i)
        allWritten = WritePrivateProfileStringW(L"Data", L"Counter", std::to_wstring(i).c_str(),
                                                wideFile.c_str()) &&
                     allWritten;
    // Must come before the joins, since the readers loop until they see it.
    done = true;
    first.join();
    second.join();
    EXPECT_TRUE(allWritten);
    EXPECT_EQ(misses[0] + misses[1], 0);
    EXPECT_EQ(backwards[0] + backwards[1], 0);
    EXPECT_EQ(core::ReadProfileInt(file, L"Data", L"Counter", -1), 1000);
    EXPECT_EQ((std::vector<std::string>{"busy.ini"}), FolderEntries(folder_));
}

// Four threads add 50 keys each to one file that does not exist at first. Each edit has to keep
// the keys already there, so two edits that started from the same old content would lose one of
// them, and a section would list fewer than 50.
TEST_F(ProfileTest, ConcurrentWritersLoseNoEdit) {
    const std::string file = Path("writers.ini");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        writers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const std::wstring value = std::to_wstring(i);
                core::WriteProfileString(file, L"T" + std::to_wstring(t),
                                         L"K" + std::to_wstring(i), &value);
            }
        });
    }
    for (auto& writer : writers) writer.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(core::ProfileKeyNames(file, L"T" + std::to_wstring(t)).size(), 50u) << t;
}

using AtomicFileTest = ProfileTest;

// Meant for a child process, since lowering the hard limit cannot be undone without privileges.
// Ignoring SIGXFSZ lets the oversized write return an error instead of killing the process. If the
// limit cannot be set, the result is true, which the caller counts as a failed test.
bool ReplaceUnderFileSizeLimit(const std::string& path, rlim_t limitBytes, std::string_view bytes) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{limitBytes, limitBytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return true;
    return core::ReplaceFileAtomically(path, bytes);
}

TEST_F(AtomicFileTest, ReplacesContentAndKeepsMode) {
    const std::string file = Path("data.bin");
    // The file does not exist yet, so this call creates it. The length of 8 keeps the NUL within
    // the content.
    ASSERT_TRUE(core::ReplaceFileAtomically(file, std::string("new\0file", 8)));
    EXPECT_EQ(ReadFile(file), std::string("new\0file", 8));
    ASSERT_EQ(chmod(file.c_str(), 0604), 0);
    // Empty content is a valid replacement: the file stays, with size 0 and its mode.
    ASSERT_TRUE(core::ReplaceFileAtomically(file, ""));
    EXPECT_EQ(ReadFile(file), "");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ((std::vector<std::string>{"data.bin"}), FolderEntries(folder_));
}

TEST_F(AtomicFileTest, FailedReplacementLeavesNoTemporary) {
    // A folder in the target's place makes the rename fail.
    ASSERT_EQ(mkdir(Path("taken").c_str(), 0700), 0);
    WriteFile(Path("taken/inner"), "x");
    EXPECT_FALSE(core::ReplaceFileAtomically(Path("taken"), "bytes"));
    WriteFile(Path("plain"), "x");
    EXPECT_FALSE(core::ReplaceFileAtomically(Path("plain/below"), "bytes"));
    // The folders in the link's target do not exist, so no file can be created where it points.
    ASSERT_EQ(symlink("nowhere/at/all", Path("dangling").c_str()), 0);
    EXPECT_FALSE(core::ReplaceFileAtomically(Path("dangling"), "bytes"));
    EXPECT_EQ((std::vector<std::string>{"dangling", "plain", "taken"}), FolderEntries(folder_));
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFile) {
    // The child may write 4 bytes but is given 4096, so the replacement fails partway; it exits
    // with 0 when the failure was reported.
    const std::string file = Path("old.bin");
    WriteFile(file, "old content");
    // A file size limit makes the write itself fail; it runs in a child so
    // the limit stays there.
    EXPECT_EXIT(std::_Exit(ReplaceUnderFileSizeLimit(file, 4, std::string(4096, 'n')) ? 1 : 0),
                ::testing::ExitedWithCode(0), "");
    // Checked in the parent, on the same folder the child worked in.
    EXPECT_EQ(ReadFile(file), "old content");
    EXPECT_EQ((std::vector<std::string>{"old.bin"}), FolderEntries(folder_));
}

}  // namespace
