// The names and colours of the search's types, stored all or nothing, in a
// private home with the program's own language files.
#include "dialogs/dlg_record_config.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>
#include <unistd.h>

#include "app/record_alarm_lang_mgr.h"
#include "app/record_color_mgr.h"
#include "tests/app/app_test_home.h"
#include "tests/support/scoped_message_box_answers.h"
#include "ui/pickers/color_palette.h"
#include "ui/pickers/color_picker.h"

namespace {

// Each test runs on linked theme and language folders and freshly loaded settings, so the labels
// come from real language files while changes go to the private home.
class RecordConfigTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        for (const char* folder : {"Theme", "Language"})
            symlink((std::string(CORVANE_BIN_DIR "/") + folder).c_str(), ProgramFile(folder).c_str());
        LoadSettings();
    }
    // Joins the file of the colours with the user's language file, so that one comparison notices
    // a change in either of them.
    std::string StoredFiles() const {
        return apptest::ReadFile(UserFile("RecordCof.ini")) + "|" +
               apptest::ReadFile(UserFile("Language/english"));
    }
};

TEST_F(RecordConfigTest, RowsAreLabelledInputsThenFurtherTypes) {
    CDlgRecordConfig config;
    ASSERT_TRUE(config.Create());
    QStringList labels;
    for (int row = 0; row < CDlgRecordConfig::kRowCount; ++row) labels << config.Label(row)->text();
    QStringList expected;
    for (int input = 1; input <= 8; ++input) expected << QStringLiteral("I/O_%1").arg(input);
    // These eight follow the eight inputs, 16 rows in all. Texts are cut to 32 characters, the
    // same limit the name fields have.
    for (LanguageTextId id : {10024, 10026, 10038, 10025, 293013, 293014, 293015, 293016})
        expected << CLanguage::GetString(id).left(32);
    EXPECT_EQ(labels, expected);
    // Without language texts both lists could hold equal but empty labels; this keeps the
    // comparison above meaningful.
    EXPECT_FALSE(expected.last().isEmpty());
    config.NameEdit(0)->clear();
    // One character more than the field takes; the 33rd has to be dropped.
    QTest::keyClicks(config.NameEdit(0), QString(33, 'n'));
    EXPECT_EQ(config.NameEdit(0)->text().size(), 32);
    if (const char* folder = getenv("UI_GRAB_DIR")) config.grab().save(QString(folder) + "/record_config.png");
}

TEST_F(RecordConfigTest, ABadNameStoresNothing) {
    // An empty name, a line feed and a carriage return. A line break inside a name would split its
    // entry in a file that is read line by line.
    for (const QString& bad : {QString(), QStringLiteral("two\nlines"), QStringLiteral("cr\rhere")}) {
        const std::string before = StoredFiles();
        testsupport::ScopedMessageBoxAnswers answers({IDOK});
        CDlgRecordConfig config;
        ASSERT_TRUE(config.Create());
        for (int row = 0; row < CDlgRecordConfig::kRowCount; ++row) {
            config.NameEdit(row)->setText(QStringLiteral("Name %1").arg(row));
            // The colours are changed as well, so a save that stored them before checking the
            // names would show up in the files.
            config.ColourButton(row)->SetColor(RGB(row, 1, 2));
        }
        // Row 12 has valid rows before and after it. A save that wrote row by row would already
        // have stored rows 0 to 11 when it met the bad name.
        config.NameEdit(12)->setText(bad);
        config.OnOK();
        ASSERT_EQ(answers.Questions().size(), 1u);
        EXPECT_EQ(answers.Questions()[0].text, CLanguage::GetString(20103));
        EXPECT_NE(config.result(), IDOK);
        EXPECT_EQ(StoredFiles(), before);
    }
}

TEST_F(RecordConfigTest, NewManagersReadEveryChangeAfterOk) {
    CDlgRecordConfig config;
    ASSERT_TRUE(config.Create());
    for (int row = 0; row < CDlgRecordConfig::kRowCount; ++row) {
        config.NameEdit(row)->setText(QStringLiteral("Name %1").arg(row));
        // A different red for each row makes mixed-up rows visible. With 16 rows the largest value
        // is 150, which still fits a byte.
        config.ColourButton(row)->SetColor(RGB(10 * row, 1, 2));
    }
    config.OnOK();
    EXPECT_EQ(config.result(), IDOK);
    // Dropping the language object and loading the settings again makes the managers below read
    // the files and not texts still held in memory.
    CLanguage::Release();
    LoadSettings();
    const CRecordAlarmLangMgr names;
    const CRecordColorMgr colours;
    for (int row = 0; row < CDlgRecordConfig::kRowCount; ++row) {
        // Names and colours are looked up by type, not by row, so the row table has to translate.
        const AlarmTypeCode type = CDlgRecordConfig::kRowTypes[size_t(row)];
        EXPECT_EQ(names.GetName(type), QStringLiteral("Name %1").arg(row)) << type;
        EXPECT_EQ(colours.GetColor(type), COLORREF(RGB(10 * row, 1, 2))) << type;
    }
}

}  // namespace
