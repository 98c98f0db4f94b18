// Language texts: the cache and file-switch rules, the 258-character limit,
// the encodings the files may have, the user's overlay for written texts,
// readers on many threads, and the recorder-log text bands.
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <random>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "app/language.h"
#include "app/recorder_log_texts.h"
#include "platform/core/codec.h"
#include "platform/core/profile.h"
#include "tests/app/app_test_home.h"

namespace {

using apptest::ReadFile;
using apptest::WriteFile;

using apptest::Q;

// Drives CLanguage, the singleton that turns text numbers into texts. A test writes a small file
// with MakeFile, selects it with SetLanguageFile and reads through the static GetString;
// WriteString puts changed texts into an overlay in the user's folder, which wins over the
// selected file. Found texts stay cached in the singleton, so a test that wants them read from
// disk again calls Release and selects the file anew. The later tests cover switching under load,
// the recorder-log lookups built on these texts, and the texts that stand in for an unreadable
// file.
class LanguageTest : public apptest::AppTest {
protected:
    // A UTF-8 language file in the test's folder.
    std::string MakeFile(const std::string& name, const std::string& lines) {
        // The section header is added here, so callers pass only their number lines.
        const std::string path = Root() + "/" + name;
        WriteFile(path, "[STRING]\r\n" + lines);
        return path;
    }
    // Asks for the instance on each call, because a reference kept across Release would point to
    // the old object.
    CLanguage& Language() { return *CLanguage::GetInstance(); }
    // The overlay carries the same file name as the language file it belongs to.
    std::string Overlay(const std::string& name) { return UserFile("Language/" + name); }
};

TEST_F(LanguageTest, BeforeAnyFileTheBuiltInEnglishTextsAnswer) {
    const std::string shipped = std::string(CORVANE_SOURCE_DIR) + "/resources/Language/english";
    QString out = QStringLiteral("untouched");
    EXPECT_FALSE(Language().LookupString(1, out));
    // A failed lookup leaves the caller's string as it was.
    EXPECT_EQ(out, QStringLiteral("untouched"));
    // The "?" keeps an entry missing from the shipped file from matching an empty answer.
    for (const int number : {10001, 10005, 64030, 293140})
        EXPECT_EQ(CLanguage::GetString(number).toStdWString(),
                  core::ReadProfileString(shipped, L"STRING", std::to_wstring(number)).value_or(L"?"))
            << number;
    // Without a selected file there is no overlay to write to, so the call returns false and does
    // not even create the folder.
    EXPECT_FALSE(Language().WriteString(QStringLiteral("29017"), QStringLiteral("Door")));
    EXPECT_FALSE(apptest::Exists(UserFile("Language")));
}

TEST_F(LanguageTest, MissingTextIsReadAgainWhileFoundTextsComeFromTheCache) {
    const std::string path = MakeFile("english", "10001=OK\r\n");
    ASSERT_TRUE(Language().SetLanguageFile(Q(path)));
    EXPECT_EQ(CLanguage::GetString(10001), QStringLiteral("OK"));
    EXPECT_TRUE(CLanguage::GetString(10002).isEmpty());

    // The file changes without another SetLanguageFile. 10002 was not found before, and a miss is
    // not remembered, so it is now read as Cancel. 10001 is cached and stays OK.
    WriteFile(path, "[STRING]\r\n10001=Changed\r\n10002=Cancel\r\n");
    EXPECT_EQ(CLanguage::GetString(10002), QStringLiteral("Cancel"));
    EXPECT_EQ(CLanguage::GetString(10001), QStringLiteral("OK"));
}

TEST_F(LanguageTest, LongTextsComeBackAsTheirFirst258Characters) {
    // Three bytes per character in the file: the limit counts characters.
    std::string wide;
    for (int i = 0; i < 300; ++i) wide += "\xE5\x9C\xB0";
    const std::string path =
        MakeFile("chinese", "10001=" + std::string(300, 'x') + "\r\n10002=" + wide);
    ASSERT_TRUE(Language().SetLanguageFile(Q(path)));
    EXPECT_EQ(CLanguage::GetString(10001), QString(258, u'x'));
    // The 300 characters take 900 bytes in the file. A limit counted in bytes would leave only 86
    // of them.
    EXPECT_EQ(CLanguage::GetString(10002), QString(258, QChar(0x5730)));
}

TEST_F(LanguageTest, SwitchingFilesFollowsThePathRules) {
    const std::string english = MakeFile("english", "10001=OK\r\n");
    const std::string folder = Root() + "/folder";
    ASSERT_TRUE(core::MakeFolders(folder, 0700));
    ASSERT_TRUE(Language().SetLanguageFile(Q(english)));
    ASSERT_EQ(CLanguage::GetString(10001), QStringLiteral("OK"));
    // Edited after OK was cached, so that the cases below can tell a cached answer from a fresh
    // read.
    WriteFile(english, "[STRING]\r\n10001=Edited\r\n");

    // The cases build on each other: a refused switch keeps the current file and its cache, and
    // the last case works only because ENGLISH was selected before it. The whole table is set up
    // before the loop, so ENGLISH exists from the first case on. English is a third spelling,
    // which matches neither file where names are case-sensitive.
    const struct {
        const char* name;
        std::string path;
        bool switched;
        const char* text;  // of 10001 afterwards
    } cases[] = {
        {"the same path keeps the cache", english, false, "OK"},
        {"a missing file", Root() + "/thai", false, "OK"},
        {"a folder", folder, false, "OK"},
        {"another letter case, no such file", Root() + "/English", false, "OK"},
        {"another letter case that exists", MakeFile("ENGLISH", "10001=Upper\r\n"), true, "Upper"},
        {"back to the first, now edited", english, true, "Edited"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Language().SetLanguageFile(Q(c.path)), c.switched) << c.name;
        EXPECT_EQ(CLanguage::GetString(10001), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST_F(LanguageTest, WriteStringReportsWhetherTheKeyWasCached) {
    const std::string path = MakeFile("english", "29017=Alarm 1\r\n");
    ASSERT_TRUE(Language().SetLanguageFile(Q(path)));
    ASSERT_EQ(CLanguage::GetString(29017), QStringLiteral("Alarm 1"));
    // True because the line above had just read 29017 into the cache. The write also updates the
    // cached text.
    EXPECT_TRUE(Language().WriteString(QStringLiteral("29017"), QStringLiteral("Door")));
    EXPECT_EQ(CLanguage::GetString(29017), QStringLiteral("Door"));

    CLanguage::Release();
    ASSERT_TRUE(Language().SetLanguageFile(Q(path)));
    // False means here only that 29017 was not in the cache of the new instance. The text is
    // written all the same, as the next line shows.
    EXPECT_FALSE(Language().WriteString(QStringLiteral("29017"), QStringLiteral("Gate")));
    EXPECT_EQ(CLanguage::GetString(29017), QStringLiteral("Gate"));
}

TEST_F(LanguageTest, WrittenTextsGoToTheOverlayOnly) {
    const std::string path = MakeFile("english", "29017=Alarm 1\r\n29018=Alarm 2\r\n");
    const std::string shipped = ReadFile(path);
    ASSERT_TRUE(Language().SetLanguageFile(Q(path)));
    Language().WriteString(QStringLiteral("29018"), QStringLiteral("Back door"));
    EXPECT_EQ(ReadFile(path), shipped);
    // Only the changed text goes into the overlay. Copying 29017 as well would hide later changes
    // to it in the language file.
    EXPECT_EQ(ReadFile(Overlay("english")), "[STRING]\r\n29018=Back door\r\n");
    EXPECT_EQ(apptest::ModeOf(UserFile("Language")), 0700u);

    // With a new instance the answers come from disk: 29018 from the overlay, 29017 from the
    // language file, because the overlay lacks it.
    CLanguage::Release();
    ASSERT_TRUE(Language().SetLanguageFile(Q(path)));
    EXPECT_EQ(CLanguage::GetString(29018), QStringLiteral("Back door"));
    EXPECT_EQ(CLanguage::GetString(29017), QStringLiteral("Alarm 1"));
}

TEST_F(LanguageTest, TextsWithLineBreaksOrNulAreRefused) {
    const std::string path = MakeFile("english", "10001=OK\r\n29017=Alarm 1\r\n");
    ASSERT_TRUE(Language().SetLanguageFile(Q(path)));
    Language().WriteString(QStringLiteral("29017"), QStringLiteral("Door"));
    const std::string overlay = ReadFile(Overlay("english"));
    ASSERT_EQ(overlay, "[STRING]\r\n29017=Door\r\n");
    // Written as it stands, a line break would end the entry and begin a second one, so
    // "x\r\n10001=Hacked" would replace the text 10001 too. 10001 is first read after the first
    // refused write, so an entry that had slipped in would show.
    for (const QString& text :
         {QStringLiteral("x\r\n10001=Hacked"), QStringLiteral("x\n10001=Hacked"),
          QString(QStringLiteral("x")) + QChar(0) + QStringLiteral("y")}) {
        EXPECT_FALSE(Language().WriteString(QStringLiteral("29017"), text));
        EXPECT_EQ(ReadFile(Overlay("english")), overlay);
        EXPECT_EQ(CLanguage::GetString(10001), QStringLiteral("OK"));
        EXPECT_EQ(CLanguage::GetString(29017), QStringLiteral("Door"));
    }
}

TEST_F(LanguageTest, ChineseAndThaiTextsInEveryEncodingTheFilesMayHave) {
    const std::wstring chinese = L"\u786e\u5b9a";        // "确定"
    const std::wstring thai = L"\u0e15\u0e01\u0e25\u0e07";  // "ตกลง"
    const std::wstring text = L"[STRING]\r\n10001=" + chinese + L"\r\n10002=" + thai + L"\r\n";
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"UTF-8", core::EncodeText(CP_UTF8, text)},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + core::EncodeText(CP_UTF8, text)},
        {"UTF-16LE with BOM", "\xFF\xFE" + core::EncodeUtf16Le(text)},
    };
    for (const auto& file : files) {
        // Each encoding gets a file name of its own, because SetLanguageFile returns false for the
        // path already selected.
        const std::string path = Root() + "/" + file.name;
        WriteFile(path, file.bytes);
        ASSERT_TRUE(Language().SetLanguageFile(Q(path))) << file.name;
        EXPECT_EQ(CLanguage::GetString(10001), QString::fromStdWString(chinese)) << file.name;
        EXPECT_EQ(CLanguage::GetString(10002), QString::fromStdWString(thai)) << file.name;
    }
}

TEST_F(LanguageTest, ReadersOnEightThreadsWhileTheFileSwitches) {
    std::string linesA;
    std::string linesB;
    // Each text names its file and its number, so a reader asking for 10050 may see A10050 or
    // B10050. An empty text or one of another number counts as wrong.
    for (int id = 10001; id <= 10100; ++id) {
        linesA += std::to_string(id) + "=A" + std::to_string(id) + "\r\n";
        linesB += std::to_string(id) + "=B" + std::to_string(id) + "\r\n";
    }
    const QString fileA = Q(MakeFile("a", linesA));
    const QString fileB = Q(MakeFile("b", linesB));
    ASSERT_TRUE(Language().SetLanguageFile(fileA));

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&, t] {
            // The threads start at different numbers and wrap from 10100 to 10001, so they ask for
            // different texts at the same time.
            for (int id = 10001 + t; !stop; id = id == 10100 ? 10001 : id + 1) {
                const QString text = CLanguage::GetString(id);
                const QString number = QString::number(id);
                if (text != QStringLiteral("A") + number && text != QStringLiteral("B") + number)
                    ++wrong;
            }
        });
    }
    // Starts with b because a is selected, so each of the 200 calls is a real switch and not a
    // repeat of the current path.
    for (int i = 0; i < 200; ++i) Language().SetLanguageFile(i % 2 ? fileA : fileB);
    // The readers loop until this is set, so it must come before the joins.
    stop = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(LanguageTest, RecorderLogTextsMapKindsAndCodesOntoTheirBands) {
    // Every text equals its number, so each answer names the number asked for.
    std::string lines;
    // The range also fills the gaps between the bands. 292025 has a text here, so an empty answer
    // for code 2025 shows that the code was refused, not that its text was missing.
    for (int id = 291000; id <= 293140; ++id)
        lines += std::to_string(id) + "=" + std::to_string(id) + "\r\n";
    ASSERT_TRUE(Language().SetLanguageFile(Q(MakeFile("numbers", lines))));

    // The rows test the ends of each band and the codes just outside. Kind 1 maps 2001 to 2024 by
    // adding 290000 and 2101 to 2140 by adding 291000. Kind 2 has three bands with offsets of
    // their own that fill 293001 to 293026 without a gap: 1008 gives 293008 and 1017 gives 293009.
    // Kind 3 adds 288000. The extreme integers must not overflow into a band.
    const struct {
        int kind;
        int code;
        const char* text;
    } codes[] = {
        {1, 2001, "292001"}, {1, 2024, "292024"}, {1, 2025, ""},       {1, 2100, ""},
        {1, 2101, "293101"}, {1, 2140, "293140"}, {1, 2141, ""},       {1, 2000, ""},
        {2, 1001, "293001"}, {2, 1008, "293008"}, {2, 1009, ""},       {2, 1016, ""},
        {2, 1017, "293009"}, {2, 1020, "293012"}, {2, 1021, ""},       {2, 1101, "293013"},
        {2, 1114, "293026"}, {2, 1115, ""},       {3, 3001, "291001"}, {3, 3003, "291003"},
        {3, 3004, ""},       {3, 3000, ""},       {0, 2001, ""},       {4, 2001, ""},
        {1, INT_MAX, ""},    {2, INT_MIN, ""},
    };
    for (const auto& c : codes)
        EXPECT_EQ(GetLogCodeText(c.kind, c.code), QString::fromLatin1(c.text))
            << c.kind << "/" << c.code;

    // Each kind's own lookup knows only its bands, and the dispatch agrees.
    const struct {
        QString (*lookup)(int);
        int kind;
        int code;
        const char* text;
    } perKind[] = {
        {GetLogCodeText1, 1, 2001, "292001"}, {GetLogCodeText1, 1, 2140, "293140"},
        {GetLogCodeText1, 1, 1001, ""},       {GetLogCodeText1, 1, 3001, ""},
        {GetLogCodeText2, 2, 1017, "293009"}, {GetLogCodeText2, 2, 2001, ""},
        {GetLogCodeText2, 2, 3001, ""},       {GetLogCodeText3, 3, 3002, "291002"},
        {GetLogCodeText3, 3, 2001, ""},       {GetLogCodeText3, 3, 1001, ""},
    };
    for (const auto& c : perKind) {
        EXPECT_EQ(c.lookup(c.code), QString::fromLatin1(c.text)) << c.kind << "/" << c.code;
        // A code of another kind must stay empty on both ways, so the dispatch may not try one
        // kind's lookup after another.
        EXPECT_EQ(GetLogCodeText(c.kind, c.code), c.lookup(c.code)) << c.kind << "/" << c.code;
    }

    // The position in the list is the kind. Kinds 0 and 4 lie just outside the known ones and have
    // no text.
    const QStringList kinds{QString(), QStringLiteral("292000"), QStringLiteral("293000"),
                            QStringLiteral("291000"), QString()};
    for (int kind = 0; kind < kinds.size(); ++kind)
        EXPECT_EQ(GetLogKindText(kind), kinds[kind]) << kind;
}

// A language file that cannot be read or decoded never leaves the windows
// without texts: at start the English file shipped with the program stands
// in, and the log says so once.
TEST_F(LanguageTest, ADamagedLanguageFileAtStartShowsTheShippedEnglishTexts) {
    ASSERT_TRUE(core::MakeFolders(ProgramFolder() + "Language", 0700));
    // Player is a made-up text, and 10006 is left out on purpose. An empty 10006 below then shows
    // that this file answers and not the texts built into the program, which do have that number.
    WriteFile(ProgramFolder() + "Language/english", "[STRING]\r\n10005=Player\r\n");
    std::string random(4096, '\0');
    // The fixed seed gives the same bytes on each run.
    std::mt19937 generator(61);
    for (char& c : random) c = static_cast<char>(generator());
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("[STRING]\r\n10005=Jogador\r\n")) utf16 += std::string{c, '\0'};
    const std::string fifo = Root() + "/fifo";
    // Opening a FIFO for reading normally waits for a writer. There is none, so a plain open would
    // hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = MakeFile("large", "10005=Big\r\n");
    // Lengthens the file to 32 MiB without writing the data. Its start is still a valid entry, so
    // an answer of Big would mean that the oversized file was read after all.
    ASSERT_EQ(truncate(large.c_str(), off_t{32} << 20), 0);
    const std::string folder = Root() + "/folder";
    ASSERT_TRUE(core::MakeFolders(folder, 0700));
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"random bytes", Root() + "/random"},
        {"UTF-16 shifted by a byte (odd length)", Root() + "/odd"},
        {"a FIFO", fifo},
        {"past 16 MiB", large},
        {"empty", Root() + "/empty"},
        {"a folder", folder},
        {"missing", Root() + "/missing"},
    };
    WriteFile(cases[0].path, random);
    // One extra byte after the two-byte mark makes the bytes that follow pair up wrongly.
    WriteFile(cases[1].path, utf16.substr(0, 2) + "\n" + utf16.substr(2));
    WriteFile(Root() + "/empty", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has to act as a program start. With a file already selected, a refused path
        // would just keep that file.
        CLanguage::Release();
        EXPECT_FALSE(Language().SetLanguageFile(Q(c.path)));
        EXPECT_EQ(CLanguage::GetString(10005), QStringLiteral("Player"));
        EXPECT_EQ(CLanguage::GetString(10006), QString());
        // The path is part of the message and differs in each case, so entries from earlier cases
        // in the same log do not disturb the count.
        const std::string said = c.path + " cannot be read or holds no texts; the English texts shipped with the "
                                          "program are shown";
        const std::string log = LogText();
        EXPECT_NE(log.find(said), std::string::npos) << log;
        // The first and the last find are at the same place, so the message occurs once, although
        // two texts were asked for.
        EXPECT_EQ(log.find(said), log.rfind(said)) << "said once";
    }
}


// The English file itself damaged or missing: the texts built into the
// program answer every number, and the log says so once.
TEST_F(LanguageTest, ADamagedEnglishFileShowsTheBuiltInTexts) {
    // The expected texts come from the source tree, since the copy in the program folder is the
    // one being damaged.
    const std::string shipped = std::string(CORVANE_SOURCE_DIR) + "/resources/Language/english";
    const std::string english = ProgramFolder() + "Language/english";
    ASSERT_TRUE(core::MakeFolders(ProgramFolder() + "Language", 0700));
    std::string random(4096, '\0');
    std::mt19937 generator(67);
    for (char& c : random) c = static_cast<char>(generator());
    const struct {
        const char* what;
        // A function rather than a ready file, because the cases share one path and can only exist
        // in turn. A failed ASSERT_ inside it leaves the lambda, not the test.
        std::function<void()> make;
    } cases[] = {
        {"random bytes", [&] { WriteFile(english, random); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(english.c_str(), 0600), 0); }},
        {"past 16 MiB",
         [&] {
             WriteFile(english, "[STRING]\r\n10005=Big\r\n");
             ASSERT_EQ(truncate(english.c_str(), off_t{32} << 20), 0);
         }},
        {"missing", [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left. mkfifo fails on an existing path, writing to a
        // leftover FIFO could block, and the case "missing" relies on this line alone. In the
        // first round there is nothing to remove, and the result is ignored.
        unlink(english.c_str());
        c.make();
        CLanguage::Release();
        // The message names the same path in each case, so the old log has to go, or the entries
        // of earlier cases would be counted too.
        CLog::DestroyInstance();
        testsupport::RemoveTree(core::StateDir() + "Log");
        EXPECT_FALSE(Language().SetLanguageFile(Q(english)));
        // 10006 has a text here, unlike in the test before, because the built-in texts hold the
        // full set.
        for (const int number : {10005, 10006, 63055, 292000})
            EXPECT_EQ(CLanguage::GetString(number).toStdWString(),
                      core::ReadProfileString(shipped, L"STRING", std::to_wstring(number)).value_or(L"?"))
                << number;
        const std::string said = english + " cannot be read or holds no texts; the English texts built into "
                                           "the program are shown";
        const std::string log = LogText();
        EXPECT_NE(log.find(said), std::string::npos) << log;
        EXPECT_EQ(log.find(said), log.rfind(said)) << "said once";
    }
}

}  // namespace
