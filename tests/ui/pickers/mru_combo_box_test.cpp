// The recent-entry combo box on a real application profile file.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>

#include <memory>
#include <string>

#include "app/app_profile.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"
#include "tests/ui/ui_test_support.h"
#include "ui/pickers/mru_combo_box.h"

namespace {

// Each test starts and ends with the profile file removed, so entries saved by one test cannot
// turn up in the list of the next.
class MruComboBoxTest : public uitest::UiTest {
protected:
    void SetUp() override {
        uitest::UiTest::SetUp();
        QFile::remove(AppProfilePath());
    }
    void TearDown() override { QFile::remove(AppProfilePath()); }

    // As the login dialog sets it up.
    static std::unique_ptr<CMRUComboBox> LoginCombo() {
        // The key and the value format are set before LoadMRU because together they name the
        // entries to read. RefreshCtrl comes last, as it puts the loaded list into the drop-down.
        auto combo = std::make_unique<CMRUComboBox>();
        combo->SetMRURegKey("Player-User");
        EXPECT_TRUE(combo->SetMRUValueFormat("#%d"));
        combo->SetAutoRefreshAfterAdd(TRUE);
        combo->SetAutoSaveAfterAdd(TRUE);
        combo->LoadMRU();
        combo->RefreshCtrl();
        return combo;
    }
    static QString Stored(int number) {
        return GetProfileString("Player-User", QString("#%1").arg(number), "<none>");
    }
    static QStringList Items(const QComboBox& combo) {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
        return items;
    }
    // A missing file gives "<absent>", so comparing two calls also notices a file that was created
    // in between.
    static QByteArray ProfileBytes() {
        QFile file(AppProfilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
    }
};

TEST_F(MruComboBoxTest, TheProfileIsNamedAfterTheProgram) {
    EXPECT_EQ(AppProfilePath(), QString::fromStdString(core::ConfigDir()) + "ui_tests.ini");
    const QString value = "v";
    EXPECT_TRUE(WriteProfileString("S", "k", &value));
    EXPECT_EQ(GetProfileString("S", "k"), "v");
    // A null value deletes the entry, after which a read falls back to the default given. A value
    // with a line break is refused.
    EXPECT_TRUE(WriteProfileString("S", "k", nullptr));
    EXPECT_EQ(GetProfileString("S", "k", "gone"), "gone");
    const QString broken = "a\nb";
    EXPECT_FALSE(WriteProfileString("S", "k", &broken));
}

TEST_F(MruComboBoxTest, ElevenLoginsKeepTheTenNewestFirst) {
    auto combo = LoginCombo();
    // With room for ten, the eleventh login pushes out user1. Entry n then holds user(12 - n):
    // entry 1 is user11 and entry 10 is user2.
    for (int user = 1; user <= 11; ++user) combo->AddToMRU(QString("user%1").arg(user));
    EXPECT_EQ(Stored(1), "user11");
    EXPECT_EQ(Stored(10), "user2");
    EXPECT_EQ(Stored(11), "<none>");
    EXPECT_EQ(combo->count(), 10);
    EXPECT_EQ(combo->itemText(0), "user11");
    // A repeat in another case moves up, as entered.
    combo->AddToMRU("USER5");
    // "user5" stood at entry 7. The match ignores case, so the entry is replaced and moved instead
    // of added, and the count stays at ten.
    EXPECT_EQ(Stored(1), "USER5");
    EXPECT_EQ(Stored(2), "user11");
    EXPECT_EQ(combo->count(), 10);
    // A new combo reads the same list back.
    auto again = LoginCombo();
    // The first combo is still alive here, so the new one can only find what was saved after each
    // add, not on destruction.
    EXPECT_EQ(Items(*again).first(), "USER5");
    EXPECT_EQ(again->List()->Count(), 10);
}

TEST_F(MruComboBoxTest, EntriesAreTheTextsAsGivenAndBothPrefixedNamesShow) {
    auto combo = LoginCombo();
    combo->AddToMRU("admin");
    EXPECT_EQ(Stored(1), "admin");
    combo->AddToMRU("administrator");
    // "admin" is a prefix of "administrator", yet both stay: only a match of the whole text counts
    // as a repeat.
    EXPECT_EQ(Items(*combo), (QStringList{"administrator", "admin"}));
    combo->AddToMRU("admin");
    EXPECT_EQ(Items(*combo), (QStringList{"admin", "administrator"}));
    // A path-like name stays whole.
    combo->AddToMRU("ops/night");
    EXPECT_EQ(combo->itemText(0), "ops/night");
    // The edit text survives a refresh.
    combo->setEditText("typed");
    combo->RefreshCtrl();
    EXPECT_EQ(combo->currentText(), "typed");
}

TEST_F(MruComboBoxTest, SettingsAndRefusals) {
    CMRUComboBox combo;
    combo.SetAutoSaveOnDestroy(FALSE);
    EXPECT_TRUE(combo.isEditable());
    combo.SetMRURegKey("Player-User");
    EXPECT_TRUE(combo.SetMRUValueFormat("#%d"));
    // A format without a place for the number is refused and the earlier "#%d" stays in force, as
    // the entries saved further down show.
    EXPECT_FALSE(combo.SetMRUValueFormat("#"));
    // Nothing saved before a list exists, and the file stays as it was.
    const QByteArray before = ProfileBytes();
    EXPECT_FALSE(combo.SaveMRU());
    EXPECT_EQ(ProfileBytes(), before);
    // The setters return the former setting, which also shows that both options start switched
    // off.
    EXPECT_EQ(combo.SetAutoSaveAfterAdd(TRUE), FALSE);
    EXPECT_EQ(combo.SetAutoSaveAfterAdd(FALSE), TRUE);
    EXPECT_EQ(combo.SetAutoRefreshAfterAdd(TRUE), FALSE);
    // The size is remembered although there is no list yet: the four adds below leave three
    // entries, with "a" dropped.
    EXPECT_EQ(combo.SetMaxMRUSize(3), 0);  // no list yet
    EXPECT_TRUE(combo.AddToMRU("a"));
    EXPECT_EQ(combo.count(), 1);
    combo.AddToMRU("b");
    combo.AddToMRU("c");
    combo.AddToMRU("d");
    EXPECT_EQ(combo.List()->Count(), 3);
    // The return value is the former maximum, and the list is cut from its old end at once: d, c,
    // b becomes d, c.
    EXPECT_EQ(combo.SetMaxMRUSize(2), 3);
    EXPECT_EQ(combo.List()->Count(), 2);
    EXPECT_EQ((*combo.List())[0], "d");
    // The kept format: entries "#1", "#2".
    EXPECT_TRUE(combo.SaveMRU());
    EXPECT_EQ(Stored(1), "d");
    EXPECT_EQ(Stored(2), "c");
    // Emptied and saved: the numbered entries go.
    combo.EmptyMRU();
    EXPECT_TRUE(combo.SaveMRU());
    EXPECT_EQ(Stored(1), "<none>");
    // Invalid parameters: a new maximum is refused.
    combo.SetMRURegKey("");
    // With an empty key the answer is -1, distinct from the 0 given while no list exists.
    EXPECT_EQ(combo.SetMaxMRUSize(5), -1);
    EXPECT_FALSE(combo.SaveMRU());
    EXPECT_FALSE(combo.LoadMRU());
}

TEST_F(MruComboBoxTest, DestructionSavesTheList) {
    {
        // The inner scope ends the combo before the profile is read. Saving after each add is off
        // by default, so the entry must come from the destructor.
        CMRUComboBox combo;
        combo.SetMRURegKey("Recent");
        combo.SetMRUValueFormat("Name %d");
        combo.AddToMRU("kept");
    }
    EXPECT_EQ(GetProfileString("Recent", "Name 1"), "kept");
    {
        CMRUComboBox combo;
        combo.SetAutoSaveOnDestroy(FALSE);
        combo.SetMRURegKey("Recent");
        combo.SetMRUValueFormat("Name %d");
        // This combo did not load the list, so saving it would overwrite "kept" with "dropped" in
        // entry 1.
        combo.AddToMRU("dropped");
    }
    EXPECT_EQ(GetProfileString("Recent", "Name 1"), "kept");
}

}  // namespace
