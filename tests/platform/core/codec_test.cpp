/*
 * Converts text between wide strings and bytes in UTF-8, UTF-16LE and several legacy code pages,
 * and compares the results with fixed byte sequences. Many cases go through the core functions and
 * also through MultiByteToWideChar or WideCharToMultiByte, so both ways have to agree on
 * replacements and flags. The Windows-style calls are used in two steps, measuring first and then
 * writing. A wchar_t holds a whole code point here, so surrogate values in wide text count as
 * errors. The ANSI and legacy code pages are settings of the whole process, which the fixture puts
 * back after each test.
 */
#include "platform/core/codec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace {

// Must stay a number without a converter, because the failure tests depend on it.
constexpr UINT kUnknownCodePage = 12345;
constexpr wchar_t kReplacement = 0xFFFD;

// Every test leaves the process-wide code pages as it found them.
class CodecTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Passing CP_ACP removes the override, after which the ANSI code page is UTF-8 again.
        core::SetAnsiCodePageForTesting(CP_ACP);
        core::SetLegacyCodePage(936);
    }
};

// The first call has no buffer and returns the count needed; the second must write exactly that
// many. The length is passed explicitly, so embedded zeros survive and no terminator is counted.
// An unknown code page gives 0 both times and so an empty string.
std::wstring DecodeWithCall(UINT codePage, const std::string& bytes) {
    const int needed =
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(needed), L'\0');
    const int written = MultiByteToWideChar(codePage, 0, bytes.data(),
                                            static_cast<int>(bytes.size()), text.data(), needed);
    EXPECT_EQ(written, needed);
    return text;
}

std::string EncodeWithCall(UINT codePage, const std::wstring& text, const char* defaultChar,
                           BOOL* usedDefault) {
    // The measuring call gets no flag pointer, so what usedDefault reports comes from the call
    // that writes.
    const int needed = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, defaultChar, nullptr);
    std::string bytes(static_cast<size_t>(needed), '\0');
    const int written = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                            bytes.data(), needed, defaultChar, usedDefault);
    EXPECT_EQ(written, needed);
    return bytes;
}

struct RoundTripCase {
    UINT codePage;
    std::wstring text;
    std::string bytes;
};

TEST_F(CodecTest, TextsRoundTripThroughTheirCodePages) {
    // The last row needs explicit lengths, because a plain literal would end at its embedded zero
    // and the test would lose its point.
    const RoundTripCase cases[] = {
        {936, L"中文测试", "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4"},
        {874, L"ภาษาไทย", "\xC0\xD2\xC9\xD2\xE4\xB7\xC2"},
        {1254, L"İğŞış Çöü", "\xDD\xF0\xDE\xFD\xFE\x20\xC7\xF6\xFC"},
        {950, L"中文", "\xA4\xA4\xA4\xE5"},
        {932, L"日本語", "\x93\xFA\x96\x7B\x8C\xEA"},
        {1252, L"Ä€", "\xC4\x80"},
        // The Vietnamese page holds a base letter back for a combining mark;
        // the last one must still come out.
        {1258, L"abc", "abc"},
        {CP_UTF8, L"中文 \U0001F600", "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80"},
        {936, std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage);
        // Starts as true, so the encoder has to clear it when nothing was replaced; the BOOL below
        // does the same for the call.
        bool usedDefault = true;
        EXPECT_EQ(core::EncodeText(c.codePage, c.text, &usedDefault), c.bytes);
        EXPECT_FALSE(usedDefault);
        EXPECT_EQ(core::DecodeText(c.codePage, c.bytes), c.text);

        BOOL callUsedDefault = TRUE;
        EXPECT_EQ(EncodeWithCall(c.codePage, c.text, nullptr, &callUsedDefault), c.bytes);
        EXPECT_EQ(callUsedDefault, FALSE);
        EXPECT_EQ(DecodeWithCall(c.codePage, c.bytes), c.text);
    }
}

struct DecodeCase {
    const char* name;
    UINT codePage;
    std::string bytes;
    std::wstring text;
};

TEST_F(CodecTest, InvalidBytesBecomeReplacementCharacters) {
    const std::wstring r(1, kReplacement);
    // The number of replacements matters. A sequence that can no longer become valid is replaced
    // byte by byte, so E0 80 AF gives three. A valid beginning cut short gives one for the whole
    // piece: F0 9F 98 before z becomes one replacement and the z survives. In the double-byte
    // pages a lead byte without a valid second byte is replaced alone, which keeps the following
    // space.
    const DecodeCase cases[] = {
        {"stray continuation", CP_UTF8, "a\x80z", L"a" + r + L"z"},
        {"invalid lead", CP_UTF8, "\xFF\xFE", r + r},
        {"overlong two-byte slash", CP_UTF8, "\xC0\xAF", r + r},
        {"overlong three-byte", CP_UTF8, "\xE0\x80\xAF", r + r + r},
        {"overlong four-byte", CP_UTF8, "\xF0\x80\x80\x80", r + r + r + r},
        {"surrogate in UTF-8", CP_UTF8, "\xED\xA0\x80", r + r + r},
        {"above U+10FFFF", CP_UTF8, "\xF4\x90\x80\x80", r + r + r + r},
        {"truncated three-byte", CP_UTF8, "\xE4\xB8", r},
        {"truncated four-byte then ASCII", CP_UTF8, "\xF0\x9F\x98z", r + L"z"},
        {"GBK lead before ASCII", 936, "\x81\x20", r + L" "},
        {"GBK lead at the end", 936, "a\xD6", L"a" + r},
        {"Big5 lead at the end", 950, "\xA4", r},
        {"undefined Thai byte", 874, "\xFF\xC0", r + L"ภ"},
        {"byte above ASCII", 20127, "\x80\x41", r + L"A"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::DecodeText(c.codePage, c.bytes), c.text);
        EXPECT_EQ(DecodeWithCall(c.codePage, c.bytes), c.text);
        // The validity check knows only UTF-8, so rows for other code pages skip it.
        if (c.codePage == CP_UTF8) {
            EXPECT_FALSE(core::IsValidUtf8(c.bytes));
        }
    }
}

TEST_F(CodecTest, Utf8ValidityFollowsTheScalarBoundaries) {
    // Apart from the empty text, the rows are the first and last values of each sequence length:
    // U+0080 and U+07FF take two bytes, U+0800 starts three and U+10000 four. U+D7FF and U+E000
    // enclose the surrogates, which are not valid.
    const struct {
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"", L""},
        {"\xC2\x80", L"\u0080"},
        {"\xDF\xBF", L"\u07FF"},
        {"\xE0\xA0\x80", L"\u0800"},
        {"\xED\x9F\xBF", L"\uD7FF"},
        {"\xEE\x80\x80", L"\uE000"},
        {"\xEF\xBF\xBF", L"\uFFFF"},
        {"\xF0\x90\x80\x80", L"\U00010000"},
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_TRUE(core::IsValidUtf8(c.bytes));
        EXPECT_EQ(core::DecodeText(CP_UTF8, c.bytes), c.text);
        EXPECT_EQ(core::EncodeText(CP_UTF8, c.text), c.bytes);
    }
}

TEST_F(CodecTest, UnrepresentableCharactersBecomeTheDefaultCharacter) {
    // Without a default character of its own a code page gets a question mark, but UTF-8 can
    // express U+FFFD and gets EF BF BD. Wide units outside Unicode, such as 0x110000 or -5, are
    // replaced just like characters the page lacks.
    const struct {
        const char* name;
        UINT codePage;
        std::wstring text;
        const char* defaultChar;
        std::string bytes;
        BOOL usedDefault;
    } cases[] = {
        {"Chinese in Western", 1252, L"a中b", nullptr, "a?b", TRUE},
        {"Thai in Turkish, own default", 1254, L"ภx", "*", "*x", TRUE},
        {"accent in ASCII", 20127, L"é!", nullptr, "?!", TRUE},
        {"lone surrogate value", 936, std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x", nullptr,
         "?x", TRUE},
        {"beyond Unicode", 936, std::wstring(1, static_cast<wchar_t>(0x110000)), nullptr, "?",
         TRUE},
        {"negative unit", 1252, std::wstring(1, static_cast<wchar_t>(-5)), nullptr, "?", TRUE},
        {"all representable", 1252, L"abc", nullptr, "abc", FALSE},
        {"lone surrogate in UTF-8", CP_UTF8, std::wstring(1, static_cast<wchar_t>(0xDC00)), nullptr,
         "\xEF\xBF\xBD", TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so a call that forgets to write the flag
        // fails.
        BOOL usedDefault = c.usedDefault ? FALSE : TRUE;
        EXPECT_EQ(EncodeWithCall(c.codePage, c.text, c.defaultChar, &usedDefault), c.bytes);
        EXPECT_EQ(usedDefault, c.usedDefault);
        // EncodeText takes no default character, so the row with its own "*" cannot be compared.
        if (!c.defaultChar) {
            bool replaced = !c.usedDefault;
            EXPECT_EQ(core::EncodeText(c.codePage, c.text, &replaced), c.bytes);
            EXPECT_EQ(replaced, c.usedDefault == TRUE);
        }
    }
}

TEST_F(CodecTest, MeasuredSizeEqualsWrittenSizeAndNothingIsWrittenPastIt) {
    const struct {
        UINT codePage;
        std::string bytes;
    } cases[] = {
        {CP_UTF8, "plain"},
        {CP_UTF8, "\xE4\xB8\xAD\x80\xF0\x9F\x98\x80\xE4"},
        {936, "\xD6\xD0\x81\x20\xCE\xC4\xD6"},
        {874, "\xC0\xD2\xFF"},
        {1254, "\xDD\xF0"},
    };
    // Guard values that do not occur in the converted text, so a change to them means a write past
    // the end.
    constexpr wchar_t kWideGuard = 0x7777;
    constexpr char kByteGuard = 0x5A;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage);
        const int length = static_cast<int>(c.bytes.size());
        const int wideNeeded =
            MultiByteToWideChar(c.codePage, 0, c.bytes.data(), length, nullptr, 0);
        ASSERT_GT(wideNeeded, 0);
        // One element more than needed holds the guard. In the second UTF-8 row the ten bytes give
        // four units: two characters and two replacements.
        std::vector<wchar_t> wide(static_cast<size_t>(wideNeeded) + 1, kWideGuard);
        // A capacity of 0 asks for the size even when a buffer is passed.
        EXPECT_EQ(MultiByteToWideChar(c.codePage, 0, c.bytes.data(), length, wide.data(), 0),
                  wideNeeded);
        EXPECT_EQ(wide[0], kWideGuard) << "a capacity of 0 only measures";
        EXPECT_EQ(
            MultiByteToWideChar(c.codePage, 0, c.bytes.data(), length, wide.data(), wideNeeded),
            wideNeeded);
        EXPECT_EQ(wide.back(), kWideGuard);

        // Encodes the decoded text, replacements included, so the byte count need not equal that
        // of the original input.
        const int byteNeeded = WideCharToMultiByte(c.codePage, 0, wide.data(), wideNeeded, nullptr,
                                                   0, nullptr, nullptr);
        ASSERT_GT(byteNeeded, 0);
        std::vector<char> bytes(static_cast<size_t>(byteNeeded) + 1, kByteGuard);
        EXPECT_EQ(WideCharToMultiByte(c.codePage, 0, wide.data(), wideNeeded, bytes.data(),
                                      byteNeeded, nullptr, nullptr),
                  byteNeeded);
        EXPECT_EQ(bytes.back(), kByteGuard);
    }
}

TEST_F(CodecTest, MinusOneLengthCountsTheTerminator) {
    wchar_t wide[8];
    // Filled with x so that the terminator must be written rather than happen to be there.
    std::fill(std::begin(wide), std::end(wide), L'x');
    // One for the letter, one for the two-byte character and one for the terminator.
    EXPECT_EQ(MultiByteToWideChar(936, 0, "a\xD6\xD0", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(936, 0, "a\xD6\xD0", -1, wide, 8), 3);
    EXPECT_EQ(std::wstring(wide, 3), std::wstring(L"a中\0", 3));
    // An empty string still gives 1 with length -1, which keeps it apart from 0, the sign of
    // failure.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "", -1, wide, 8), 1);
    EXPECT_EQ(wide[0], L'\0');
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 2, wide, 8), 2)
        << "an explicit length adds none";

    char bytes[8];
    std::fill(std::begin(bytes), std::end(bytes), 'x');
    // In bytes the same text needs 1 + 2 + 1, as the second character takes two in this page.
    EXPECT_EQ(WideCharToMultiByte(936, 0, L"a中", -1, nullptr, 0, nullptr, nullptr), 4);
    EXPECT_EQ(WideCharToMultiByte(936, 0, L"a中", -1, bytes, 8, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(bytes, 4), std::string("a\xD6\xD0\0", 4));
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"", -1, bytes, 8, nullptr, nullptr), 1);
    EXPECT_EQ(bytes[0], '\0');
}

TEST_F(CodecTest, TooSmallDestinationFailsWithoutWritingPastIt) {
    const struct {
        UINT codePage;
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {CP_UTF8, "\xE4\xB8\xAD\xE6\x96\x87", L"中文"},
        {936, "\xD6\xD0\xCE\xC4", L"中文"},
        {1254, "\xDD\xF0", L"İğ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage);
        const int wideFit = static_cast<int>(c.text.size());
        std::vector<wchar_t> wide(c.text.size(), L'#');
        errno = 0;
        // One unit less than needed: the call returns 0 rather than a shortened text. The last
        // element lies beyond the stated capacity and must keep its filler; the elements before it
        // are not checked, so they may have been written.
        EXPECT_EQ(MultiByteToWideChar(c.codePage, 0, c.bytes.data(),
                                      static_cast<int>(c.bytes.size()), wide.data(), wideFit - 1),
                  0);
        EXPECT_EQ(errno, E2BIG);
        EXPECT_EQ(wide.back(), L'#');
        // The same buffer with its full size succeeds, so the failure was due to the capacity
        // alone.
        EXPECT_EQ(MultiByteToWideChar(c.codePage, 0, c.bytes.data(),
                                      static_cast<int>(c.bytes.size()), wide.data(), wideFit),
                  wideFit);

        const int byteFit = static_cast<int>(c.bytes.size());
        std::vector<char> bytes(c.bytes.size(), '#');
        errno = 0;
        // One byte short also means that the last character fits only in part: the two UTF-8
        // characters need 6 bytes and get 5.
        EXPECT_EQ(WideCharToMultiByte(c.codePage, 0, c.text.data(), wideFit, bytes.data(),
                                      byteFit - 1, nullptr, nullptr),
                  0);
        EXPECT_EQ(errno, E2BIG);
        EXPECT_EQ(bytes.back(), '#');
        EXPECT_EQ(WideCharToMultiByte(c.codePage, 0, c.text.data(), wideFit, bytes.data(), byteFit,
                                      nullptr, nullptr),
                  byteFit);
    }
}

TEST_F(CodecTest, InvalidArgumentsAndUnknownCodePagesFail) {
    wchar_t wide[4];
    char bytes[4];
    // The calls run while the table is being built; the loop afterwards only compares their
    // results.
    const struct {
        const char* name;
        int result;
    } calls[] = {
        {"null source", MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, wide, 4)},
        {"zero length", MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 4)},
        {"length below -1", MultiByteToWideChar(CP_UTF8, 0, "abc", -2, wide, 4)},
        {"negative capacity", MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, -1)},
        {"unknown code page", MultiByteToWideChar(kUnknownCodePage, 0, "abc", 3, wide, 4)},
        {"wide null source",
         WideCharToMultiByte(CP_UTF8, 0, nullptr, 3, bytes, 4, nullptr, nullptr)},
        {"wide zero length",
         WideCharToMultiByte(CP_UTF8, 0, L"abc", 0, bytes, 4, nullptr, nullptr)},
        {"wide length below -1",
         WideCharToMultiByte(CP_UTF8, 0, L"abc", -2, bytes, 4, nullptr, nullptr)},
        {"wide negative capacity",
         WideCharToMultiByte(CP_UTF8, 0, L"abc", 3, bytes, -1, nullptr, nullptr)},
        {"wide unknown code page",
         WideCharToMultiByte(kUnknownCodePage, 0, L"abc", 3, bytes, 4, nullptr, nullptr)},
    };
    for (const auto& call : calls) EXPECT_EQ(call.result, 0) << call.name;

    errno = 0;
    // Even measuring fails for an unknown page. EINVAL tells this 0 apart from a buffer that is
    // too small, which sets E2BIG.
    EXPECT_EQ(MultiByteToWideChar(kUnknownCodePage, 0, "abc", 3, nullptr, 0), 0);
    EXPECT_EQ(errno, EINVAL);
    // The string functions have no error value, so here failure looks like an empty text.
    EXPECT_EQ(core::DecodeText(kUnknownCodePage, "abc"), L"");
    EXPECT_EQ(core::EncodeText(kUnknownCodePage, L"abc"), "");
    EXPECT_EQ(core::IconvNameForCodePage(kUnknownCodePage), nullptr);
}

TEST_F(CodecTest, EveryNamedCodePageOpensInBothDirections) {
    int named = 0;
    // Begins at 1 because 0 is CP_ACP, which stands for another page rather than being one.
    for (UINT codePage = 1; codePage <= 0xFFFF; ++codePage) {
        const char* name = core::IconvNameForCodePage(codePage);
        if (!name) continue;
        ++named;
        // iconv_open takes the target encoding first and the source second, so the two pairs cover
        // decoding and encoding.
        for (const auto& [to, from] : {std::pair{"WCHAR_T", name}, std::pair{name, "WCHAR_T"}}) {
            const iconv_t descriptor = iconv_open(to, from);
            EXPECT_NE(descriptor, reinterpret_cast<iconv_t>(-1)) << codePage << " " << name;
            // A failed open returns -1, which must not be passed to iconv_close.
            if (descriptor != reinterpret_cast<iconv_t>(-1)) iconv_close(descriptor);
        }
    }
    // Without this minimum the loop would also pass if no code page had a name.
    EXPECT_GE(named, 10);
    EXPECT_STREQ(core::IconvNameForCodePage(936), "CP936");
}

TEST_F(CodecTest, DeviceTextIsUtf8WhenValidElseTheLegacyCodePage) {
    // Holds whatever test ran before, because the fixture sets 936 again.
    EXPECT_EQ(core::GetLegacyCodePage(), 936u);
    // The first two rows decode different bytes to the same text under one legacy page. D6 D0 is
    // not valid UTF-8, since D0 cannot continue a sequence, so the legacy page takes over; E4 B8
    // AD is valid and is read as UTF-8 first.
    const struct {
        UINT legacyCodePage;
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {936, "\xE4\xB8\xAD\xE6\x96\x87", L"中文"},
        {936, "\xD6\xD0\xCE\xC4", L"中文"},
        {936, "plain", L"plain"},
        {950, "\xA4\xA4\xA4\xE5", L"中文"},
        {874, "\xC0\xD2\xC9\xD2", L"ภาษา"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        core::SetLegacyCodePage(c.legacyCodePage);
        EXPECT_EQ(core::GetLegacyCodePage(), c.legacyCodePage);
        EXPECT_EQ(core::DecodeDeviceText(c.bytes), c.text);
    }
}

TEST_F(CodecTest, AnsiCodePageIsUtf8UnlessATestSetsAnother) {
    EXPECT_EQ(core::GetAnsiCodePage(), CP_UTF8);
    EXPECT_EQ(core::DecodeText(CP_ACP, "\xE4\xB8\xAD"), L"中");
    EXPECT_EQ(DecodeWithCall(CP_ACP, "\xE4\xB8\xAD"), L"中");

    // From here CP_ACP stands for 936 in the core functions and in the Windows-style calls alike.
    core::SetAnsiCodePageForTesting(936);
    EXPECT_EQ(core::GetAnsiCodePage(), 936u);
    EXPECT_EQ(core::DecodeText(CP_ACP, "\xD6\xD0"), L"中");
    EXPECT_EQ(EncodeWithCall(CP_ACP, L"中", nullptr, nullptr), "\xD6\xD0");

    core::SetAnsiCodePageForTesting(CP_ACP);
    EXPECT_EQ(core::GetAnsiCodePage(), CP_UTF8);
    EXPECT_EQ(core::EncodeText(CP_ACP, L"中"), "\xE4\xB8\xAD");
}

TEST_F(CodecTest, Utf16LeDecodesPairsAndReplacesWhatCannotPair) {
    const std::wstring r(1, kReplacement);
    // D83D and DE00 join as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. After a high surrogate that
    // finds no partner, decoding goes on with the very next unit, so of two high surrogates the
    // first is replaced and the second still pairs with DC00. A single byte left at the end
    // becomes one replacement.
    const struct {
        const char* name;
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"empty", "", L""},
        {"basic plane", std::string("A\0\x2D\x4E", 4), L"A中"},
        {"surrogate pair", std::string("\x3D\xD8\x00\xDE", 4), L"\U0001F600"},
        {"high surrogate before a letter",
         std::string("\x00\xD8"
                     "A\0",
                     4),
         r + L"A"},
        {"high surrogate at the end", std::string("A\0\x00\xD8", 4), L"A" + r},
        {"lone low surrogate", std::string("\x00\xDC", 2), r},
        {"two high surrogates", std::string("\x00\xD8\x00\xD8\x00\xDC", 6), r + L"\U00010000"},
        {"odd trailing byte", std::string("A\0B", 3), L"A" + r},
        {"single byte", "B", r},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::DecodeUtf16Le(c.bytes), c.text);
    }
}

TEST_F(CodecTest, Utf16LeEncodesPairsAndReplacesNonScalars) {
    // U+10FFFF less 0x10000 is 0xFFFFF, ten set bits for either half, hence DBFF and DFFF with the
    // low byte first. FD FF is the replacement character U+FFFD.
    const struct {
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {L"A中", std::string("A\0\x2D\x4E", 4)},
        {L"\U0001F600", std::string("\x3D\xD8\x00\xDE", 4)},
        {L"\U0010FFFF", "\xFF\xDB\xFF\xDF"},
        {std::wstring(1, static_cast<wchar_t>(0xD800)), "\xFD\xFF"},
        {std::wstring(1, static_cast<wchar_t>(0x110000)), "\xFD\xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::EncodeUtf16Le(c.text), c.bytes) << testing::PrintToString(c.bytes);
    }
}

// Each thread keeps its own converters: threads that convert through
// different code pages at once must not disturb each other.
TEST_F(CodecTest, ThreadsConvertIndependently) {
    const RoundTripCase cases[] = {
        {936, L"中文测试", "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4"},
        {874, L"ภาษาไทย", "\xC0\xD2\xC9\xD2\xE4\xB7\xC2"},
        {1254, L"İğŞış Çöü", "\xDD\xF0\xDE\xFD\xFE\x20\xC7\xF6\xFC"},
        {950, L"中文", "\xA4\xA4\xA4\xE5"},
    };
    // One counter per thread: a thread writes only its own element and the main thread reads them
    // after the joins, so no lock is needed.
    std::vector<int> mismatches(std::size(cases), 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The index is captured by value because the loop changes it while threads run. The
        // references stay valid, as the threads are joined before the function ends.
        threads.emplace_back([&, i] {
            const RoundTripCase& c = cases[i];
            // Mismatches are counted and checked once at the end, so a broken converter gives one
            // failure per code page instead of thousands.
            for (int round = 0; round < 2000; ++round) {
                if (core::DecodeText(c.codePage, c.bytes) != c.text) ++mismatches[i];
                if (core::EncodeText(c.codePage, c.text) != c.bytes) ++mismatches[i];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(mismatches[i], 0) << "code page " << cases[i].codePage;
    }
}

}  // namespace
