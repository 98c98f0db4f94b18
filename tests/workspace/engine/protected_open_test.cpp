// Opening the protected test group through CAVPlayer with the real engine
// and the real prompt, answered by typing and clicking on the GUI thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/language.h"
#include "platform/core/folders.h"
#include "tests/support/scoped_message_box_answers.h"
#include "tests/workspace/workspace_test_support.h"

namespace {

using playbacktest::kGroupKey;
using workspacetest::PromptScript;

// No log line of the program, the engine or its modules names the key.
void ExpectNoLogNamesTheKey() {
    // Reads back whatever FilesBelow lists under the state folder instead of named logs, so a log
    // added later is covered too. The file name in the message tells which one holds the key.
    for (const std::string& file : workspacetest::FilesBelow(core::StateDir()))
        EXPECT_EQ(workspacetest::ReadWholeFile(file).find(kGroupKey), std::string::npos) << file;
}

class ProtectedOpenTest : public workspacetest::PlayerTest {};

TEST_F(ProtectedOpenTest, AWrongPasswordBringsThePromptBack) {
    // Answers are used up in order, one for each prompt, so a count of two below proves that the
    // wrong password led to exactly one more question. The second argument of Type is the save
    // tick.
    PromptScript script({PromptScript::Type("wrong", false), PromptScript::Type(kGroupKey, false)});
    CAVPlayer player;
    EXPECT_EQ(Open(player, workspacetest::ProtectedGroup()), 0);
    EXPECT_EQ(script.Shown(), 2);
    EXPECT_TRUE(player.IsOpen());
}

TEST_F(ProtectedOpenTest, AnUnsavedPasswordOpensOnceAndIsAskedForAgain) {
    const auto& group = workspacetest::ProtectedGroup();
    PromptScript script({PromptScript::Type(kGroupKey, false)});
    CAVPlayer player;
    ASSERT_EQ(Open(player, group), 0);
    EXPECT_EQ(script.Shown(), 1);
    ASSERT_TRUE(player.Play());
    EXPECT_TRUE(workspacetest::PumpUntil([&] { return Sink(0).PresentCount() > 0 && Sink(1).PresentCount() > 0; }));
    // With the tick left off, neither the file nor the settings may keep the password, even while
    // the recording plays.
    EXPECT_FALSE(workspacetest::FileExists(workspacetest::AuthzFile()));
    EXPECT_TRUE(CSetting::GetInstance()->GetSavedPasswords().empty());
    EXPECT_EQ(CSetting::GetInstance()->GetSavePassword(), 0);

    // The script goes on with a second answer for the same player. Had the first open remembered
    // the password, this open would return 0 and the count would stay at 1.
    script.Add(PromptScript::Cancel());
    EXPECT_EQ(Open(player, group), 2);
    EXPECT_EQ(script.Shown(), 2);
    EXPECT_FALSE(player.IsOpen());
    ExpectNoLogNamesTheKey();
}

TEST_F(ProtectedOpenTest, ATickedPasswordIsSavedAtOnceAndTheNextOpenAsksNothing) {
    const auto& group = workspacetest::ProtectedGroup();
    PromptScript script({PromptScript::Type(kGroupKey, true)});
    CAVPlayer player;
    ASSERT_EQ(Open(player, group), 0);
    // Checked while the player is still open, so the entry must have been stored during Open
    // itself and not on closing.
    EXPECT_EQ(CSetting::GetInstance()->GetSavedPasswords(),
              std::vector<SavedPasswordEntry>{workspacetest::EntryOf(kGroupKey)});
    EXPECT_EQ(workspacetest::ReadWholeFile(workspacetest::AuthzFile()).size(), 56u);
    EXPECT_EQ(CSetting::GetInstance()->GetSavePassword(), 1);

    // The script has no answer left, so the saved entry alone must open the group; the count stays
    // at 1.
    EXPECT_EQ(Open(player, group), 0);
    EXPECT_EQ(script.Shown(), 1);
    ExpectNoLogNamesTheKey();
}

TEST_F(ProtectedOpenTest, ACancelledPromptAnswersTwoWithoutAMessage) {
    testsupport::ScopedMessageBoxAnswers boxes;
    PromptScript script({PromptScript::Cancel()});
    CAVPlayer player;
    // The same true argument brings up a message box for missing files in the next test, so the
    // silence here comes from the cancel.
    EXPECT_EQ(Open(player, workspacetest::ProtectedGroup(), true), 2);
    EXPECT_EQ(script.Shown(), 1);
    EXPECT_TRUE(boxes.Questions().empty());
    EXPECT_FALSE(player.IsOpen());
}

TEST_F(ProtectedOpenTest, MissingFilesShowOneMessageAndLastFileFollowsOpenAndClose) {
    playbacktest::PlaybackGroup missing = workspacetest::OpenGroup();
    // Changes a local copy of the group, so other tests still find the real paths.
    for (int i = 0; i < missing.count; ++i) std::strcat(missing.paths[i], ".gone");
    testsupport::ScopedMessageBoxAnswers boxes({IDOK});
    CAVPlayer player;
    EXPECT_EQ(Open(player, missing, true), 1);
    using Question = testsupport::ScopedMessageBoxAnswers::Question;
    EXPECT_EQ(boxes.Questions(), (std::vector<Question>{{CLanguage::GetString(11081), MB_OK}}));
    // The last file is set although the open failed, and it is the path as asked for, suffix
    // included. Close then returns false because nothing is open, yet it still clears the entry.
    EXPECT_EQ(CSetting::GetInstance()->GetLastFile(), QString::fromUtf8(missing.paths[0]));
    EXPECT_FALSE(player.Close());
    EXPECT_EQ(CSetting::GetInstance()->GetLastFile(), QString());
}

}  // namespace
