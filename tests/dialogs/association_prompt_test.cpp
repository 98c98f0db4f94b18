// The start-time association prompt on the real desktop layer of a private
// home.
#include "dialogs/dlg_relation.h"

#include <QCheckBox>
#include <unistd.h>

#include "tests/app/app_test_home.h"
#include "ui/popups/message_box.h"

namespace {

// Gives the dialog the built Theme and Language folders through links in the private home. The
// tests call LoadSettings themselves, after the links exist, because one of them needs different
// program arguments for each case.
class AssociationPromptTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        for (const char* folder : {"Theme", "Language"})
            symlink((std::string(CORVANE_BIN_DIR "/") + folder).c_str(), ProgramFile(folder).c_str());
    }
    // Works on the settings singleton, so LoadSettings has to run before it.
    void Associate(std::initializer_list<const char*> extensions) {
        for (const char* extension : extensions)
            CSetting::GetInstance()->SetFileAssociation(QString::fromLatin1(extension), true);
    }
};

TEST_F(AssociationPromptTest, ThePromptIsOfferedUntilEveryTypeIsOurs) {
    const std::string folder = Root() + "/recordings";
    ASSERT_TRUE(core::MakeFolders(folder, 0700));
    // The prompt needs three things at once: the check switched on, no file or folder argument,
    // and at least one type not associated. Each refused row breaks exactly one of them.
    const struct {
        const char* what;
        QStringList arguments;
        int autoCheck;
        bool mp4Associated;
        bool offered;
    } cases[] = {
        {"four ours, .mp4 not", {}, 1, false, true},
        {"a file argument", {"/rec/CLIP.AVI"}, 1, false, false},
        {"a folder argument", {apptest::Q(folder)}, 1, false, false},
        {"the check at start off", {}, 0, false, false},
        {"all five ours", {}, 1, true, false},
    };
    for (const auto& c : cases) {
        // The arguments are part of the loaded settings, so every case loads them anew.
        CSetting& setting = LoadSettings(c.arguments);
        Associate({".264", ".avi", ".grec", ".h264"});
        if (c.mp4Associated) Associate({".mp4"});
        setting.SetAutoCheck(c.autoCheck);
        EXPECT_EQ(setting.CheckAssociationsAtStart(), c.offered) << c.what;
        // The cases share one home. Taking .mp4 back here keeps the last row's association from
        // reaching a row added after it.
        setting.SetFileAssociation(QStringLiteral(".mp4"), false);
    }
}

TEST_F(AssociationPromptTest, OkAssociatesFourTypesAndCancelKeepsTheBox) {
    CSetting& setting = LoadSettings();
    setting.SetAutoCheck(1);
    {
        CDlgRelation relation;
        ASSERT_TRUE(relation.Create());
        EXPECT_TRUE(relation.CheckAtStartBox()->isChecked());
        // Pictures are written only when the variable names a folder; a normal run leaves no
        // files.
        if (const char* folder = getenv("UI_GRAB_DIR")) relation.grab().save(QString(folder) + "/relation.png");
        relation.OnOK();
        EXPECT_EQ(relation.result(), IDOK);
    }
    for (const char* extension : {".264", ".avi", ".grec", ".h264"})
        EXPECT_TRUE(setting.IsFileAssociated(QString::fromLatin1(extension))) << extension;
    // OK covers four of the five types. The missing .mp4 is why the prompt is still due in the
    // next check, with the box left on.
    EXPECT_FALSE(setting.IsFileAssociated(QStringLiteral(".mp4")));
    EXPECT_TRUE(setting.CheckAssociationsAtStart());

    // A second window for the Cancel path. Cancel drops the associations but still stores the
    // state of the box, so unticking it ends the prompt for later starts.
    CDlgRelation relation;
    ASSERT_TRUE(relation.Create());
    relation.CheckAtStartBox()->setChecked(false);
    relation.OnCancel();
    EXPECT_EQ(relation.result(), IDCANCEL);
    EXPECT_EQ(Stored(L"SYSTEM", L"AUTOCHK"), L"0");
    EXPECT_FALSE(setting.CheckAssociationsAtStart());
}

}  // namespace
