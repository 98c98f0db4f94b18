// The password prompt offscreen with the English texts: captions, the empty
// password, the length limit, ticked and unticked answers, and entries cut
// only between whole characters.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <utility>
#include <vector>

#include "tests/support/scoped_message_box_answers.h"
#include "tests/support/test_home.h"
#include "tests/workspace/workspace_test_support.h"

namespace {

// Shows the real password dialog, types and clicks into its widgets, and checks what each way of
// closing it leaves behind. A result appears in up to three places: the dialog's own result and
// Answer(), the saved list and tick setting in CSetting, and the file on disk. Length is limited
// twice, first by characters in the edit and then by bytes in MakePasswordEntry, and the last two
// tests cover the second limit.
class DlgPasswordTest : public workspacetest::WorkspaceTest {};

// Finds the label by object name among all descendants. A missing label gives an empty text, so
// the caller's comparison fails instead of a null pointer being read.
QString LabelText(const CDlgPassword& dialog, const char* name) {
    const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

TEST_F(DlgPasswordTest, CaptionsComeFromTheLanguageFile) {
    CDlgPassword dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Password required");
    EXPECT_EQ(LabelText(dialog, "prompt"), "This recording is protected. Enter its password.");
    EXPECT_EQ(LabelText(dialog, "passwordLabel"), "Password");
    EXPECT_EQ(dialog.SaveBox()->text(), "Remember password");
    EXPECT_EQ(dialog.OkButton()->text(), "OK");
    EXPECT_EQ(dialog.CancelButton()->text(), "Cancel");
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.SaveBox()->isChecked());
    // Leaves a picture of the prompt in the test's home folder; whether the saving worked is not
    // checked.
    dialog.grab().save(QString::fromStdString(testsupport::HomeRoot() + "/password_prompt.png"));
}

// Asked first and asked again after a refused password: every text has the
// lines it wraps into, none lies over another, all inside the prompt.
TEST_F(DlgPasswordTest, EveryTextIsLaidOutWhole) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "first");
        CDlgPassword dialog(nullptr, refused);
        dialog.show();
        // Sizes and positions are measured only once the window is on screen, when the layout has
        // been applied.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        std::vector<std::pair<QString, QRect>> parts;
        for (QWidget* part : dialog.findChildren<QWidget*>()) {
            // Keeps only visible widgets that carry text or take input. Containers must stay out,
            // since they naturally lie over their own children. The check box counts as a button
            // here.
            if (!part->isVisible() || !(qobject_cast<QLabel*>(part) || qobject_cast<QLineEdit*>(part) ||
                                        qobject_cast<QAbstractButton*>(part)))
                continue;
            // A wrapping label needs more height the narrower it gets; anything below
            // heightForWidth at its present width would cut off lines.
            if (const auto* label = qobject_cast<QLabel*>(part); label && label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
            }
            // Translates each position into dialog coordinates, so that widgets with different
            // parents can be compared.
            parts.emplace_back(part->objectName() + " " + part->property("text").toString(),
                               QRect(part->mapTo(&dialog, QPoint(0, 0)), part->size()));
        }
        // Two labels, the edit, the check box and two buttons make 6; a prompt after a refusal
        // shows one more. The count also guards the loops below, which would pass on an empty
        // list.
        EXPECT_EQ(parts.size(), refused ? 7u : 6u);
        for (size_t a = 0; a < parts.size(); ++a) {
            EXPECT_TRUE(dialog.rect().contains(parts[a].second)) << parts[a].first.toStdString();
            // Starting at a + 1 tests each pair once and never a widget against itself: 7 parts
            // give 21 pairs.
            for (size_t b = a + 1; b < parts.size(); ++b)
                EXPECT_FALSE(parts[a].second.intersects(parts[b].second))
                    << parts[a].first.toStdString() << " over " << parts[b].first.toStdString();
        }
    }
}

TEST_F(DlgPasswordTest, AnEmptyPasswordIsRefusedAndThePromptStays) {
    // Has to be in place before the click, because the message box comes up while the click is
    // being handled and needs its answer then.
    testsupport::ScopedMessageBoxAnswers boxes({IDOK});
    CDlgPassword dialog;
    dialog.show();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    using Question = testsupport::ScopedMessageBoxAnswers::Question;
    EXPECT_EQ(boxes.Questions(), (std::vector<Question>{{"Please enter a password.", MB_OK}}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Answer().answered);
}

TEST_F(DlgPasswordTest, TheEditKeepsThirtyTwoCharacters) {
    CDlgPassword dialog;
    dialog.show();
    // Types one key more than fits; the 33rd is dropped and the first 32 stay.
    QTest::keyClicks(dialog.PasswordEdit(), QString(33, 'k'));
    EXPECT_EQ(dialog.PasswordEdit()->text(), QString(32, 'k'));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), IDOK);
    const SavedPasswordEntry& entry = dialog.Answer().entry;
    // The entry is read as bytes up to the first zero. 32 ASCII letters are 32 bytes, so the byte
    // limit of the entry does not cut them.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.data())), std::string(32, 'k'));
}

TEST_F(DlgPasswordTest, ATickedAnswerIsSavedAndAnUntickedOneIsOnlyReturned) {
    struct Case {
        bool tick;
        size_t listed;
        int save;
    };
    for (const Case& row : {Case{true, 1, 1}, Case{false, 0, 0}}) {
        SCOPED_TRACE(row.tick);
        // Prepares the workspace again for each row. Otherwise the password and file saved by the
        // ticked row would still be there when the unticked row expects none.
        SetUp();
        CDlgPassword dialog;
        dialog.show();
        workspacetest::PromptScript::Type(QStringLiteral("pa55"), row.tick)(dialog);
        EXPECT_EQ(dialog.result(), IDOK);
        const PasswordAnswer& answer = dialog.Answer();
        EXPECT_TRUE(answer.answered);
        EXPECT_EQ(answer.saved, row.tick);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.entry.data())), "pa55");
        const std::vector<SavedPasswordEntry> saved = CSetting::GetInstance()->GetSavedPasswords();
        ASSERT_EQ(saved.size(), row.listed);
        // The list is empty in the unticked row, where front() would be undefined.
        if (row.tick) {
            EXPECT_EQ(saved.front(), answer.entry);
        }
        EXPECT_EQ(workspacetest::FileExists(workspacetest::AuthzFile()), row.tick);
        EXPECT_EQ(CSetting::GetInstance()->GetSavePassword(), row.save);
        // A newly built prompt takes its tick from the setting the previous answer stored.
        EXPECT_EQ(CDlgPassword().SaveBox()->isChecked(), row.tick);
    }
}

TEST_F(DlgPasswordTest, CancelStoresNothing) {
    CDlgPassword dialog;
    dialog.show();
    QTest::keyClicks(dialog.PasswordEdit(), QStringLiteral("kept"));
    // Changes the tick before cancelling, so the setting still being 1 below shows that Cancel
    // drops this change as well.
    dialog.SaveBox()->setChecked(false);
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_FALSE(dialog.Answer().answered);
    EXPECT_EQ(CSetting::GetInstance()->GetSavePassword(), 1);
    EXPECT_FALSE(workspacetest::FileExists(workspacetest::AuthzFile()));
}

TEST(PasswordEntryTest, EntriesAreCutBetweenWholeCharacters) {
    struct Case {
        QString text;
        std::string bytes;
    };
    // An entry holds at most 35 bytes of UTF-8. 35 letters stay whole and 40 are cut to 35. A
    // three-byte character fits 11 times (33 bytes), as a twelfth would need 36. A two-byte one
    // fits 17 times (34 bytes), as 18 would need 36. One letter plus 11 three-byte characters
    // makes 34, and the next would reach 37.
    const Case cases[] = {
        {QString(32, 'a'), std::string(32, 'a')},
        {QString(35, 'b'), std::string(35, 'b')},
        {QString(40, 'c'), std::string(35, 'c')},
        {QString(32, QChar(0x4E2D)), QString(11, QChar(0x4E2D)).toStdString()},  // 33 bytes
        {QString("é").repeated(18), QString("é").repeated(17).toStdString()},      // 34 bytes
        {QStringLiteral("a") + QString(12, QChar(0x4E2D)),
         (QStringLiteral("a") + QString(11, QChar(0x4E2D))).toStdString()},
        {QString(), std::string()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        const SavedPasswordEntry entry = MakePasswordEntry(row.text);
        const std::string bytes(reinterpret_cast<const char*>(entry.data()));
        EXPECT_EQ(bytes, row.bytes);
        EXPECT_LE(bytes.size(), 35u);
        // Decoding half a character gives a replacement character, which encodes to other bytes,
        // so only a cut between characters survives the round trip.
        EXPECT_TRUE(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toUtf8().toStdString() == bytes);
        // Everything behind the text must be zero: it ends the string, and entries are also
        // compared as a whole.
        for (size_t i = bytes.size(); i < entry.size(); ++i) EXPECT_EQ(entry[i], 0) << i;
    }
}

TEST_F(DlgPasswordTest, ThirtyTwoTypedCjkCharactersGiveAValidEntry) {
    CDlgPassword dialog;
    dialog.show();
    dialog.SaveBox()->setChecked(false);
    // Inserted in one go rather than by simulated keys. All 32 characters fit the edit but make 96
    // bytes, so it is the entry that cuts them to 11, or 33 bytes.
    dialog.PasswordEdit()->insert(QString(32, QChar(0x5BC6)));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    const std::string bytes(reinterpret_cast<const char*>(dialog.Answer().entry.data()));
    EXPECT_EQ(bytes, QString(11, QChar(0x5BC6)).toStdString());
}

}  // namespace
