// Alarm-type names from a language file whose texts are their own numbers,
// with and without customised input names, and the search criteria columns.
#include <QFontMetrics>

#include "app/alarm_type_mgr.h"
#include "app/record_alarm_lang_mgr.h"
#include "platform/gui/dc.h"
#include "tests/app/app_test_home.h"

namespace {

class AlarmNamesTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        std::string texts = "[STRING]\n11160=11160\n";
        // Text 28003 is left empty, which makes type 1003 fall back to a made-up name, "Input_3".
        // The other texts equal their numbers, so a name shows which text it came from.
        for (int n = 28001; n <= 28016; ++n)
            texts += std::to_string(n) + "=" + (n == 28003 ? "" : std::to_string(n)) + "\n";
        // Two groups of types share this run: 1017 to 1020 use 29017 to 29020, and 1101 to 1107
        // use 29021 to 29027.
        for (int n = 29017; n <= 29027; ++n)
            texts += std::to_string(n) + "=" + std::to_string(n) + "\n";
        apptest::WriteFile(ProgramFile("numbers"), texts);
        ASSERT_TRUE(CLanguage::GetInstance()->SetLanguageFile(
            QString::fromStdString(ProgramFile("numbers"))));
        // The fresh program folder has no custom.def yet, so each test starts with uncustomised
        // names.
        CCustomDef::GetInstance()->Load();
    }

    // Search names customised: input 3 is "Rear door".
    void CustomiseSearchNames() {
        // The key counts inputs from zero: IOSearch2 is input 3, which is type 1003.
        apptest::WriteFile(
            ProgramFile("custom.def"),
            "[custom]\nLanguage=2\nUseIOSearchNames=1\n[Language2]\nIOSearch2=Rear door\n");
        CCustomDef::GetInstance()->Load();
    }

    // Reads the user's copy of the language file directly, so a test can tell what was written
    // from what GetName answers. Empty if the key is not there.
    std::optional<std::wstring> Overlay(const std::wstring& key) const {
        return core::ReadProfileString(UserFile("Language/numbers"), L"STRING", key);
    }

    // Constructed before SetUp loads the language file, so its names have to be looked up at the
    // time of the call.
    CRecordAlarmLangMgr names_;
};

TEST_F(AlarmNamesTest, TypesAreNamedFromTheirTextNumbers) {
    // Covers both ends of the named ranges and the codes just outside them: 1000, 1021 and 1108
    // have no name and give an empty text.
    const struct {
        AlarmTypeCode type;
        const char* name;
    } cases[] = {
        {1001, "28001"}, {1003, "Input_3"}, {1016, "28016"}, {1017, "29017"},
        {1020, "29020"}, {1101, "29021"},   {1107, "29027"}, {1108, ""},
        {1114, ""},      {1021, ""},        {1000, ""},      {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(names_.GetName(c.type).toStdString(), c.name) << c.type;

    // Type 1003 was already named above, so this also shows that an earlier answer is not kept
    // once the definitions are reloaded.
    CustomiseSearchNames();
    EXPECT_EQ(names_.GetName(1003), QStringLiteral("Rear door"));
    // A customised list names the other inputs its own way.
    EXPECT_EQ(names_.GetName(1004), QStringLiteral("Input4"));
}

TEST_F(AlarmNamesTest, RenamingWritesOnlyTheTypesOwnText) {
    // Types without a text number are refused before anything is written, so the user's file is
    // not even created.
    EXPECT_FALSE(names_.SetName(1108, QStringLiteral("x")));
    EXPECT_FALSE(names_.SetName(-1, QStringLiteral("x")));
    EXPECT_FALSE(apptest::Exists(UserFile("Language/numbers")));

    // A line break inside the value would end the line for 28003 and start one for 28004, renaming
    // another type. A NUL is refused as well.
    const QString refused[] = {QStringLiteral("Door\n28004=x"), QStringLiteral("Door\r28004=x"),
                               QStringLiteral("Door") + QChar(0) + QStringLiteral("28004=x")};
    for (const QString& name : refused) EXPECT_FALSE(names_.SetName(1003, name));
    EXPECT_FALSE(Overlay(L"28004"));
    EXPECT_FALSE(Overlay(L"28003"));
    EXPECT_EQ(names_.GetName(1004), QStringLiteral("28004"));

    // The answer is the language store's: false for a text not read before,
    // though it was written.
    EXPECT_FALSE(names_.SetName(1101, QStringLiteral("Harsh braking")));
    EXPECT_EQ(Overlay(L"29021"), L"Harsh braking");
    // This read has to come before the next SetName: it makes text 29017 known to the store, so
    // that renaming type 1017 answers true where 1101 answered false.
    EXPECT_EQ(names_.GetName(1017), QStringLiteral("29017"));
    EXPECT_TRUE(names_.SetName(1017, QStringLiteral("Fire")));
    EXPECT_EQ(Overlay(L"29017"), L"Fire");
    EXPECT_EQ(names_.GetName(1017), QStringLiteral("Fire"));
}

TEST_F(AlarmNamesTest, FindTypeScansTheFurtherKindsFirst) {
    // Type 1018 has to win over 1002, although its code is higher, because the inputs are scanned
    // last. Within one kind the lower code wins, so "same" gives 1019 even though 1020 was renamed
    // first.
    names_.SetName(1018, QStringLiteral("dup"));
    names_.SetName(1002, QStringLiteral("dup"));
    names_.SetName(1020, QStringLiteral("same"));
    names_.SetName(1019, QStringLiteral("same"));
    const struct {
        const char* text;
        AlarmTypeCode expected;
    } cases[] = {
        {"29017", 1017},
        {"29027", 1107},
        {"28001", 1001},
        {"Input_3", 1003},
        {"28008", 1008},
        // Only inputs 1 to 8 are looked at.
        {"28009", -1},
        {"dup", 1018},
        {"same", 1019},
        // Unnamed types in the scan match an empty text.
        {"", 1021},
        {"unknown", -1},
        {"29017 ", -1},
    };
    // Texts are compared whole and untrimmed, so "29017" with a trailing blank finds nothing.
    for (const auto& c : cases)
        EXPECT_EQ(names_.FindType(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST_F(AlarmNamesTest, ColumnsAreMeasuredInTheCallersFont) {
    const QFont font(QStringLiteral("DejaVu Sans"), 13);
    gui::Dc dc;
    dc.SelectFont(font);
    const QFontMetrics metrics(font);
    constexpr int kMargin = 30;
    // The column already in the list shows that BuildColumns appends and does not clear.
    std::vector<AlarmTypeColumn> columns{{5, QStringLiteral("kept"), 1}};
    CAlarmTypeMgr().BuildColumns(dc, kMargin, columns);

    const AlarmTypeCode order[] = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1017, 1018,
                                   1019, 1020, 1101, 1102, 1103, 1104, 1105, 1106, 1107};
    // One kept column, one leading column of type -1, and 19 types: 8 inputs, 4 from 1017 and 7
    // from 1101.
    ASSERT_EQ(columns.size(), 21u);
    EXPECT_EQ(columns[0].name, QStringLiteral("kept"));
    EXPECT_EQ(columns[1].type, -1);
    EXPECT_EQ(columns[1].name, QStringLiteral("11160"));
    // The leading column adds a fixed 22 to its text width; the caller's margin of 30 applies to
    // the type columns only.
    EXPECT_EQ(columns[1].width, metrics.horizontalAdvance(QStringLiteral("11160")) + 22);
    for (size_t i = 0; i < std::size(order); ++i) {
        const AlarmTypeColumn& column = columns[i + 2];
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(column.type, order[i]);
        EXPECT_EQ(column.name, names_.GetName(order[i]));
        EXPECT_EQ(column.width, kMargin + metrics.horizontalAdvance(column.name));
    }
    // Fixed texts at two places, since the loop compares two lookups that would also agree if both
    // came back empty. Index 3 is order[1], type 1002; index 20 is order[18], type 1107.
    EXPECT_EQ(columns[3].name, QStringLiteral("28002"));
    EXPECT_EQ(columns[20].name, QStringLiteral("29027"));

    // An empty name measures nothing.
    std::vector<AlarmTypeColumn> unnamed;
    CAlarmTypeMgr().AddColumn(dc, kMargin, 1108, unnamed);
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_EQ(unnamed[0].width, kMargin);
}

}  // namespace
