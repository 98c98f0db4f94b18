// The folder picker run for real: accepted, cancelled, with a start folder
// that is gone, in both call forms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include "tests/ui/ui_test_support.h"
#include "ui/popups/browse_folder.h"

namespace {

class BrowseFolderTest : public uitest::UiTest {
protected:
    // Answers the picker once it is up: accepts it at `pick`, or cancels it
    // when `pick` is empty; remembers the folder it opened at.
    void AnswerPicker(const QString& pick) {
        QTimer::singleShot(0, [this, pick] {
            auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            title = picker->windowTitle();
            openedAt = picker->directory().absolutePath();
            if (pick.isEmpty()) return picker->reject();
            picker->setDirectory(pick);
            static_cast<QDialog*>(picker)->accept();  // the picker's own accept, by its base
        });
    }
    QString Folder(const char* name) {
        const QString path = QString::fromStdString(testsupport::HomeRoot()) + "/" + name;
        QDir().mkpath(path);
        return QDir(path).absolutePath();
    }
    QString title;
    QString openedAt;
};

TEST_F(BrowseFolderTest, AcceptedGivesTheFolderCancelledNothing) {
    const QString start = Folder("start");
    const QString pick = Folder("pick");
    CBrowseFolder browse;
    AnswerPicker(pick);
    EXPECT_EQ(browse.BrowseForFolder(start, nullptr), pick);
    EXPECT_EQ(openedAt, start);
    EXPECT_EQ(title, QStringLiteral("10101"));
    EXPECT_EQ(browse.GetResultPath(), pick);
    EXPECT_EQ(browse.GetStartFolder(), start);

    AnswerPicker(QString());
    EXPECT_EQ(browse.BrowseForFolder(QString(), nullptr), QString());
    EXPECT_EQ(browse.GetResultPath(), QString());
    EXPECT_EQ(browse.GetStartFolder(), start);
}

TEST_F(BrowseFolderTest, BothFormsAgreeAndAMissingStartOpensAnyway) {
    const QString gone = QString::fromStdString(testsupport::HomeRoot()) + "/gone";
    const QString pick = Folder("other");
    AnswerPicker(pick);
    EXPECT_EQ(CBrowseFolder().BrowseForFolder(gone, nullptr), pick);
    EXPECT_NE(openedAt, gone);
    AnswerPicker(pick);
    CBrowseFolder stored(gone, nullptr);
    EXPECT_EQ(stored.BrowseForFolder(), pick);
    EXPECT_EQ(stored.GetStartFolder(), gone);
}

}  // namespace
