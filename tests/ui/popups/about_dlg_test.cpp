// The about box: caption, product line, notice and OK, with and without the
// language texts and the customised notice.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>

#include <fstream>

#include "app/custom_def.h"
#include "app/language.h"
#include "corvane_version.h"
#include "platform/core/folders.h"
#include "tests/support/test_home.h"
#include "tests/ui/ui_test_support.h"
#include "ui/popups/about_dlg.h"
#include "ui/popups/message_box.h"

namespace {

// Creates the about box and checks its texts against the language file, the program's version and
// the customised notice. The notice test changes two process-wide things, the program folder and
// the CCustomDef instance, so the fixture resets both after each test.
class AboutDlgTest : public uitest::UiTest {
protected:
    void TearDown() override {
        CCustomDef::Release();
        core::SetProgramFolderForTesting("");
    }
};

TEST_F(AboutDlgTest, TextsFromTheLanguageFileAndTheProgram) {
    CAboutDlg about;
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(about.windowTitle(), "10201");
    EXPECT_EQ(about.OkButton()->Caption(), "10001");
    EXPECT_EQ(about.NoticeLabel()->text(), "10203");
    const QString line = about.ProductLabel()->text();
    // The two spaces part the version from a run of exactly eight digits; the version itself is
    // checked on the next line.
    EXPECT_TRUE(QRegularExpression("^Player \\S+  \\d{8}$").match(line).hasMatch()) << line.toStdString();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Player " CORVANE_VERSION_TEXT "  ")));
    EXPECT_EQ(about.OkButton()->size(), QSize(76, 24));
    EXPECT_EQ(about.IconLabel()->size(), QSize(32, 32));
    EXPECT_FALSE(about.IconLabel()->pixmap().isNull());
    // OK closes it with IDOK.
    about.open();
    // The box was shown with open(), which returns at once, so the click can be sent from here and
    // the result read straight after it.
    QTest::mouseClick(about.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), IDOK);
}

TEST_F(AboutDlgTest, MissingTextsLeaveCaptionsEmpty) {
    const std::string path = testsupport::HomeRoot() + "/empty.lng";
    // A language file of its own (it holds a text), without the about box's.
    std::ofstream(path, std::ios::trunc) << "[STRING]\n99999=unrelated\n";
    CLanguage::GetInstance()->SetLanguageFile(QString::fromStdString(path));
    CAboutDlg about;
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(about.windowTitle(), "");
    EXPECT_EQ(about.OkButton()->Caption(), "");
    // The product line does not come from the language file, so it survives when the texts are
    // missing.
    EXPECT_FALSE(about.ProductLabel()->text().isEmpty());
}

TEST_F(AboutDlgTest, CustomisedNoticeReplacesTheText) {
    const std::string program = testsupport::HomeRoot() + "/about_program/";
    ASSERT_TRUE(core::MakeFolders(program, 0700));
    std::ofstream(program + "custom.def", std::ios::trunc)
        << "[custom]\nShowCustomCopyrightText=1\n[Language2]\nCopyrightText=Our own notice\n";
    core::SetProgramFolderForTesting(program);
    // The order matters: the file is written and the folder set first, then any instance loaded
    // earlier is dropped, so that Load reads this custom.def.
    CCustomDef::Release();
    CCustomDef::GetInstance()->Load();
    // Separates a definition that was not read from a dialog that ignores it.
    ASSERT_TRUE(CCustomDef::GetInstance()->ShowCustomCopyrightText());
    CAboutDlg about;
    ASSERT_TRUE(about.Create());
    EXPECT_EQ(about.NoticeLabel()->text(), "Our own notice");
}

}  // namespace
