// The narrow string class: construction, search, extraction, changes in
// place, comparisons and the format scan with its reserved count.
#include "foundation/helpers/str_a.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/codec.h"
#include "tests/support/scoped_ansi_code_page.h"

namespace {

using testsupport::ScopedAnsiCodePage;

// Takes the length from the object, so bytes after an embedded zero are compared too; GetString
// alone would end at the first zero.
std::string Bytes(const CStrA& s) { return std::string(s.GetString(), static_cast<size_t>(s.GetLength())); }

}  // namespace

TEST(StrA, ConstructionAndAssignment) {
    // A typed null pointer selects the const char* overloads, which treat it as empty text in
    // construction and assignment.
    const char* none = nullptr;
    EXPECT_TRUE(CStrA(none).IsEmpty());
    EXPECT_EQ(Bytes(CStrA('x')), "x");
    EXPECT_EQ(Bytes(CStrA(std::string("a\0b", 3))), std::string("a\0b", 3));

    CStrA s("old");
    s = none;
    EXPECT_TRUE(s.IsEmpty());
    s = 'q';
    EXPECT_EQ(Bytes(s), "q");
    s = std::string("text");
    EXPECT_EQ(Bytes(s), "text");

    CStrA copy(s);
    copy.SetAt(0, 'n');
    EXPECT_EQ(Bytes(s), "text") << "copies are deep";
    EXPECT_EQ(Bytes(copy), "next");
    EXPECT_STREQ(static_cast<const char*>(copy), copy.GetString());
    copy.Empty();
    EXPECT_EQ(copy.GetLength(), 0);
}

TEST(StrA, BufferIsPaddedAndReleasedToTheWrittenText) {
    CStrA s("ab");
    // The length becomes 8 at once, before anything is written, although the text had only 2
    // characters.
    char* buffer = s.GetBuffer(8);
    EXPECT_EQ(s.GetLength(), 8);
    // Five bytes include the terminator. ReleaseBuffer takes the length from it, which gives 4 and
    // drops the rest of the padding.
    std::memcpy(buffer, "abcd", 5);
    s.ReleaseBuffer();
    EXPECT_EQ(Bytes(s), "abcd");
    EXPECT_EQ(s.GetLength(), 4);

    s.GetBuffer(2);
    EXPECT_EQ(Bytes(s), "abcd") << "GetBuffer never shortens";
}

TEST(StrA, ConcatenationKeepsOperandOrder) {
    const CStrA yz("yz");
    const char* none = nullptr;
    EXPECT_EQ(Bytes('x' + yz), "xyz");
    EXPECT_EQ(Bytes(yz + 'x'), "yzx");
    EXPECT_EQ(Bytes(yz + yz), "yzyz");
    EXPECT_EQ(Bytes("w" + yz), "wyz");
    EXPECT_EQ(Bytes(yz + "w"), "yzw");
    // A null operand adds nothing, on either side and also with += below.
    EXPECT_EQ(Bytes(yz + none), "yz");
    EXPECT_EQ(Bytes(none + yz), "yz");

    CStrA s("a");
    s += none;
    s += 'b';
    s += CStrA("c");
    s += "d";
    EXPECT_EQ(Bytes(s), "abcd");
}

TEST(StrA, ElementAccess) {
    CStrA s("abc");
    EXPECT_EQ(s.GetAt(1), 'b');
    EXPECT_EQ(s[2], 'c');
    s.SetAt(0, 'z');
    EXPECT_EQ(Bytes(s), "zbc");
#ifdef NDEBUG
    // Release builds ignore an index outside the content.
    EXPECT_EQ(s.GetAt(3), 0);
    EXPECT_EQ(s.GetAt(-1), 0);
    s.SetAt(3, 'x');
    s.SetAt(-1, 'x');
    // Insert accepts an index equal to the length, which appends, so 4 is the first index too high
    // for three characters. GetAt and SetAt already refuse 3. A refused Insert returns the
    // unchanged length.
    EXPECT_EQ(s.Insert(4, 'x'), 3);
    EXPECT_EQ(s.Insert(-1, "x"), 3);
    EXPECT_EQ(Bytes(s), "zbc");
#endif
}

TEST(StrA, Search) {
    const CStrA s("abcabc");
    const char* none = nullptr;
    struct Case {
        const char* what;
        int result;
        int expected;
    };
    // Positions count from the start of the string even when the search begins later: Find("bc",
    // 2) passes the match at 1 and gives 4. A negative start counts as 0, and a start at the
    // length finds nothing. FindOneOf gives the first position holding one of the listed
    // characters.
    const Case cases[] = {
        {"Find(c)", s.Find('c'), 2},
        {"Find(c, 3)", s.Find('c', 3), 5},
        {"Find(c, 6)", s.Find('c', 6), -1},
        {"Find(c, -4)", s.Find('c', -4), 2},
        {"Find(x)", s.Find('x'), -1},
        {"Find(bc, 2)", s.Find("bc", 2), 4},
        {"Find(cab)", s.Find("cab"), 2},
        {"Find(null)", s.Find(none), -1},
        {"ReverseFind(a)", s.ReverseFind('a'), 3},
        {"ReverseFind(x)", s.ReverseFind('x'), -1},
        {"FindOneOf(xc)", s.FindOneOf("xc"), 2},
        {"FindOneOf(xyz)", s.FindOneOf("xyz"), -1},
        {"FindOneOf(null)", s.FindOneOf(none), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(StrA, Extraction) {
    const CStrA s("abcdef");
    const CStrA abc("abc");
    struct Case {
        const char* what;
        CStrA result;
        const char* expected;
    };
    // Counts and positions outside the text are clamped. Mid(-3, 2) starts at 0 and still takes 2
    // characters, giving "ab", while Mid(4, 10) stops at the end with "ef". A start at the length
    // gives an empty string.
    const Case cases[] = {
        {"Left(0)", abc.Left(0), ""},
        {"Left(-1)", abc.Left(-1), ""},
        {"Left(2)", abc.Left(2), "ab"},
        {"Left(10)", abc.Left(10), "abc"},
        {"Right(10)", abc.Right(10), "abc"},
        {"Right(2)", abc.Right(2), "bc"},
        {"Right(0)", abc.Right(0), ""},
        {"Mid(-3, 2)", s.Mid(-3, 2), "ab"},
        {"Mid(4, 10)", s.Mid(4, 10), "ef"},
        {"Mid(2, 0)", s.Mid(2, 0), ""},
        {"Mid(6, 1)", s.Mid(6, 1), ""},
        {"Mid(-1)", s.Mid(-1), "abcdef"},
        {"Mid(4)", s.Mid(4), "ef"},
        {"Mid(6)", s.Mid(6), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Bytes(c.result), c.expected) << c.what;
    EXPECT_EQ(Bytes(s), "abcdef");
}

TEST(StrA, InsertDeleteRemove) {
    struct Case {
        const char* what;
        const char* start;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // can hold the change to apply to a fresh string in each round.
        int (*change)(CStrA&);
        // Insert and Delete return the length after the change, also when nothing changed. Remove
        // returns how many characters it took out, which the row with 0 and "banana" shows.
        int result;
        const char* expected;
    };
    // A negative count in Delete removes up to the end, just like a count that is too large. A
    // negative index, or one at or past the length, leaves the text alone.
    const Case cases[] = {
        {"Insert(0, x)", "abc", [](CStrA& s) { return s.Insert(0, 'x'); }, 4, "xabc"},
        {"Insert(3, x)", "abc", [](CStrA& s) { return s.Insert(3, 'x'); }, 4, "abcx"},
        {"Insert(1, text)", "abc", [](CStrA& s) { return s.Insert(1, "XY"); }, 5, "aXYbc"},
        {"Insert(1, null)", "abc", [](CStrA& s) { return s.Insert(1, static_cast<const char*>(nullptr)); }, 3, "abc"},
        {"Delete(1)", "abc", [](CStrA& s) { return s.Delete(1); }, 2, "ac"},
        {"Delete(1, 10)", "abcd", [](CStrA& s) { return s.Delete(1, 10); }, 1, "a"},
        {"Delete(1, -1)", "abcd", [](CStrA& s) { return s.Delete(1, -1); }, 1, "a"},
        {"Delete(10)", "abc", [](CStrA& s) { return s.Delete(10); }, 3, "abc"},
        {"Delete(3)", "abc", [](CStrA& s) { return s.Delete(3); }, 3, "abc"},
        {"Delete(-1)", "abc", [](CStrA& s) { return s.Delete(-1, 2); }, 3, "abc"},
        {"Remove(a)", "banana", [](CStrA& s) { return s.Remove('a'); }, 3, "bnn"},
        {"Remove(x)", "banana", [](CStrA& s) { return s.Remove('x'); }, 0, "banana"},
    };
    for (const Case& c : cases) {
        CStrA s(c.start);
        EXPECT_EQ(c.change(s), c.result) << c.what;
        EXPECT_EQ(Bytes(s), c.expected) << c.what;
    }
}

TEST(StrA, Replace) {
    const char* none = nullptr;
    struct Case {
        const char* start;
        const char* oldText;
        const char* newText;
        const char* expected;
    };
    // After a replacement the search restarts at position + new length - old length + 1. In
    // "xxabcxabc" the first match at 2 gives 2 + 1 - 3 + 1 = 1, still a valid start, and the
    // second match is found at 4. For "aaa" the restart is 0 + 2 - 1 + 1 = 2, just behind the
    // inserted "aa". A null argument or an empty search text changes nothing.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},  // the inserted text is not searched again
        {"a.b.c", ".", "::", "a::b::c"},
        {"xyxy", "xy", "ab", "abab"},
        {"xxabcxabc", "abc", "Z", "xxZxZ"},
        // Restarting at 0 + 1 - 3 + 1 = -1 ends the replacing.
        {"abcabc", "abc", "Z", "Zabc"},
        {"abc", "b", "b", "abc"},
        {"abc", none, "x", "abc"},
        {"abc", "b", none, "abc"},
        {"abc", "", "x", "abc"},
    };
    for (const Case& c : cases) {
        CStrA s(c.start);
        s.Replace(c.oldText, c.newText);
        EXPECT_EQ(Bytes(s), c.expected) << c.start << " " << (c.oldText ? c.oldText : "(null)");
    }

    CStrA s("C:/a/b");
    s.Replace('/', '\\');
    EXPECT_EQ(Bytes(s), "C:\\a\\b");
    s.Replace('a', 'a');
    EXPECT_EQ(Bytes(s), "C:\\a\\b");
}

TEST(StrA, CaseFoldsAsciiOnly) {
    CStrA s("abc\xC3\xA4XYZ\xE5");  // "ä" in UTF-8 and a lone high byte
    // The UTF-8 "ä" does have an upper-case form, C3 84, but its bytes must stay as they are in
    // both directions.
    s.MakeUpper();
    EXPECT_EQ(Bytes(s), "ABC\xC3\xA4XYZ\xE5");
    s.MakeLower();
    EXPECT_EQ(Bytes(s), "abc\xC3\xA4xyz\xE5");
}

TEST(StrA, ReverseKeepsMultibyteCharactersWhole) {
    struct Case {
        UINT codePage;
        std::string text;
        std::string expected;
    };
    // Some literals are split, as in "\xA9" "a", because a hex escape would otherwise take the
    // following letter as another digit. With code page 1252 each byte is one character. In the
    // row with the cut sequence, E4 B8 moves to the front in its own order and the stray 80 moves
    // to the end.
    const Case cases[] = {
        {CP_ACP, "abc", "cba"},
        // a, é (2 bytes), 中 (3 bytes), 😀 (4 bytes)
        {CP_ACP, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80\xE4\xB8\xAD\xC3\xA9" "a"},
        // A cut sequence and stray continuation bytes stay single bytes.
        {CP_ACP, "\x80z\xE4\xB8", "\xE4\xB8z\x80"},
        // 中文 in code page 936, then a lead byte without its trail.
        {936, "a\xD6\xD0\xCE\xC4" "b\xD6", "\xD6" "b\xCE\xC4\xD6\xD0" "a"},
        {1252, "a\xE9z", "z\xE9" "a"},
    };
    for (const Case& c : cases) {
        // Must be in place before MakeReverse, since the active code page decides which bytes
        // belong together. It lives for one round, so rows do not affect each other.
        ScopedAnsiCodePage codePage(c.codePage);
        CStrA s(c.text);
        EXPECT_EQ(Bytes(s.MakeReverse()), c.expected) << c.codePage << " " << c.text;
    }
}

TEST(StrA, Trim) {
    struct Case {
        const char* what;
        const char* start;
        void (*trim)(CStrA&);
        const char* expected;
    };
    // The sides differ on text made up only of the trimmed character: TrimLeft() and TrimLeft('x')
    // leave it whole, TrimRight empties it. The overloads taking text strip whole copies of it and
    // not a set of characters: "xababa" ends in "ba", so "ab" removes nothing, while "ba" comes
    // off twice and leaves "xa". An empty or null text strips nothing.
    const Case cases[] = {
        {"TrimLeft() all blank", "   ", [](CStrA& s) { s.TrimLeft(); }, "   "},
        {"TrimRight() all blank", "   ", [](CStrA& s) { s.TrimRight(); }, ""},
        {"TrimLeft()", "  a b ", [](CStrA& s) { s.TrimLeft(); }, "a b "},
        {"TrimRight()", "  a b ", [](CStrA& s) { s.TrimRight(); }, "  a b"},
        {"TrimLeft() keeps tabs", "\ta", [](CStrA& s) { s.TrimLeft(); }, "\ta"},
        {"TrimLeft(x) all x", "xxx", [](CStrA& s) { s.TrimLeft('x'); }, "xxx"},
        {"TrimRight(x) all x", "xxx", [](CStrA& s) { s.TrimRight('x'); }, ""},
        {"TrimLeft(x)", "xxaxx", [](CStrA& s) { s.TrimLeft('x'); }, "axx"},
        {"TrimRight(\\) twice", "C:\\dir\\\\", [](CStrA& s) { s.TrimRight("\\"); }, "C:\\dir"},
        {"TrimRight(\\) none", "C:\\dir", [](CStrA& s) { s.TrimRight("\\"); }, "C:\\dir"},
        {"TrimRight(ab)", "xababa", [](CStrA& s) { s.TrimRight("ab"); }, "xababa"},
        {"TrimRight(ba)", "xababa", [](CStrA& s) { s.TrimRight("ba"); }, "xa"},
        {"TrimLeft(ab)", "ababx", [](CStrA& s) { s.TrimLeft("ab"); }, "x"},
        {"TrimLeft(ab) all", "abab", [](CStrA& s) { s.TrimLeft("ab"); }, ""},
        {"TrimLeft(empty)", "ab", [](CStrA& s) { s.TrimLeft(""); }, "ab"},
        {"TrimRight(null)", "ab ", [](CStrA& s) { s.TrimRight(static_cast<const char*>(nullptr)); }, "ab "},
    };
    for (const Case& c : cases) {
        CStrA s(c.start);
        c.trim(s);
        EXPECT_EQ(Bytes(s), c.expected) << c.what;
    }
}

TEST(StrA, Comparisons) {
    const char* none = nullptr;
    const CStrA abc("abc");
    EXPECT_EQ(abc.Compare("abc"), 0);
    EXPECT_LT(abc.Compare("abd"), 0);
    EXPECT_GT(abc.Compare("ab"), 0);
    // 0xE4 counts as 228 here and sorts after 'a' (97); as a signed value it would sort before it.
    EXPECT_LT(abc.Compare("\xE4"), 0) << "bytes compare unsigned";
    EXPECT_EQ(CStrA().Compare(none), 0);
    // Against null the result is the first byte itself and not a plain sign. For 0xE4 that is 228
    // - 256 = -28, so a string with text can compare as less than null.
    EXPECT_EQ(abc.Compare(none), 'a');
    EXPECT_EQ(CStrA("\xE4").Compare(none), -28) << "first byte as a signed char";
    EXPECT_EQ(CStrA("\xE4").CompareNoCase(none), -28);
    // The zero byte does not end the comparison: three bytes against one, with equal first bytes,
    // makes the longer string the greater.
    EXPECT_GT(CStrA(std::string("a\0b", 3)).Compare(CStrA("a")), 0) << "a string compares all its bytes";

    EXPECT_EQ(CStrA("HeLLo").CompareNoCase("hello"), 0);
    EXPECT_LT(CStrA("ABC").CompareNoCase("abd"), 0);
    // Folded to lower case, as _stricmp does, '_' (0x5F) sorts before 'a'
    // (0x61); folded to upper case it would sort after 'A' (0x41).
    EXPECT_LT(CStrA("_").CompareNoCase("A"), 0);
    EXPECT_NE(CStrA("\xC3\x84").CompareNoCase("\xC3\xA4"), 0) << "no folding beyond ASCII";

    EXPECT_TRUE(abc == CStrA("abc"));
    // The operators are also tried with plain text on either side, where a swapped operand order
    // would turn the result round.
    EXPECT_TRUE(abc != "abd");
    EXPECT_TRUE(abc < "abd");
    EXPECT_TRUE("abd" > abc);
    EXPECT_TRUE("abc" <= abc);
    EXPECT_TRUE(abc >= "abc");
    EXPECT_FALSE("abc" < abc);
    EXPECT_TRUE(CStrA("b") > CStrA("a"));
}

TEST(StrA, FormatReservesRoomAsScanned) {
    CStrA s;
    // Format returns the room its scan reserved and not the printed length. Each integer counts 32
    // whatever its small width, plus the two dashes: 3 * 32 + 2 = 98, for 10 printed characters.
    EXPECT_EQ(s.Format("%4d-%02d-%02d", 2016, 6, 23), 98);
    EXPECT_EQ(Bytes(s), "2016-06-23");

    // 3 + 1 + the width 5 + 1 + the precision 2
    EXPECT_EQ(s.Format("%s|%5s|%.2s", "abc", "x", "hello"), 12);
    EXPECT_EQ(Bytes(s), "abc|    x|he");

    // glibc prints a null string as "(null)", the six bytes reserved for it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-overflow"
    const char* none = nullptr;
    EXPECT_EQ(s.Format("%s", none), 6);
#pragma GCC diagnostic pop
    EXPECT_EQ(Bytes(s), "(null)");
    // An empty text still reserves one byte.
    EXPECT_EQ(s.Format("%s", ""), 1);
    EXPECT_EQ(Bytes(s), "");

    EXPECT_EQ(s.Format("%c%%", 'a'), 3);
    EXPECT_EQ(Bytes(s), "a%");
    // The # flag adds two to the 32 of an integer, room for the "0x".
    EXPECT_EQ(s.Format("%#x", 255), 34);
    EXPECT_EQ(Bytes(s), "0xff");
    // The width comes from the argument and, being larger than 32, replaces it.
    EXPECT_EQ(s.Format("%*d", 40, 7), 40);
    EXPECT_EQ(Bytes(s), std::string(39, ' ') + "7");
    // Width and precision add up here: 10 + 30 = 40.
    EXPECT_EQ(s.Format("%10.30f", 1.5), 40);
    // On 64-bit Linux PRId64 is "ld", which the scan accepts; "lld" is among the rejected formats
    // in the next test.
    EXPECT_EQ(s.Format("%" PRId64, INT64_MIN), 32);
    EXPECT_EQ(Bytes(s), "-9223372036854775808");
    EXPECT_EQ(s.Format("%ls", L"wide"), 4);
    EXPECT_EQ(Bytes(s), "wide");
    EXPECT_EQ(s.Format("%lu|%hd|%Lf", 1ul, static_cast<short>(2), 3.0L), 98);
    EXPECT_EQ(Bytes(s), "1|2|3.000000");

    // A text longer than its reservation is kept whole.
    EXPECT_EQ(s.Format("%5.3s", "abcdef"), 3);
    EXPECT_EQ(Bytes(s), "  abc");
    // The number has 301 digits before the point and 6 after it, so 308 characters come out of a
    // reservation of 32. The 400-byte buffer below holds them with room to spare.
    EXPECT_EQ(s.Format("%f", 1e300), 32);
    char expected[400];
    snprintf(expected, sizeof expected, "%f", 1e300);
    EXPECT_EQ(Bytes(s), expected);
}

// Formats that are chosen at run time, as a caller with a bad format would.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
TEST(StrA, FormatRejectionsKeepTheContent) {
    // The list mixes conversions and size prefixes the scan does not take with formats that break
    // off early, such as "abc%" and "%.3". Each must be refused before the content is touched.
    const char* formats[] = {"%E", "%I64d", "%lld", "%zd", "%n", "abc%", "%-", "%q", "%.3"};
    for (const char* format : formats) {
        CStrA s("kept");
        // printf's %n writes a count through a pointer argument. The value staying 0 shows that no
        // such write happened.
        int unused = 0;
        EXPECT_EQ(s.Format(format, 1.0, &unused), -1) << format;
        EXPECT_EQ(Bytes(s), "kept") << format;
        EXPECT_EQ(unused, 0) << format;
    }
    CStrA s("kept");
    // printf itself would read a negative * width as left alignment and a negative * precision as
    // none given; Format refuses both. The same string goes through these calls and the null
    // format, so the last check covers the three together.
    EXPECT_EQ(s.Format("%*d", -5, 1), -1);
    EXPECT_EQ(s.Format("%.*f", -1, 1.0), -1);
    const char* noFormat = nullptr;
    EXPECT_EQ(s.Format(noFormat), -1);
    EXPECT_EQ(Bytes(s), "kept");
}
#pragma GCC diagnostic pop
