// The one password retry loop of every protected open: which key lists the
// attempts receive, in which order, and when the prompt is asked.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "tests/workspace/workspace_test_support.h"
#include "workspace/engine/password_retry.h"

namespace {

using KeyList = std::vector<std::string>;

// One scripted reply of the prompt. With answered false it is a cancel, and its text never appears
// in an expected key list. With saved true the password also enters the saved list.
struct Answer {
    bool answered;
    std::string text;
    bool saved;
};

// One scripted open. The fake attempt and the fake prompt take statuses and answers from the
// front, and the key lists that arrive are compared with attempts. In these rows 0 ends the loop
// as opened, and 2 for the saved list brings the prompt.
struct RetryCase {
    const char* name;
    KeyList saved;                   // the saved list before the open
    std::vector<int> statuses;       // what the attempts answer, in order
    std::vector<Answer> answers;     // what the prompt answers, in order
    std::vector<KeyList> attempts;   // the key lists the attempts must receive
    int result;
};

class PasswordRetryTest : public workspacetest::WorkspaceTest {};

TEST_F(PasswordRetryTest, TheTypedPasswordGoesAloneFirstThenTheSavedListReadAfresh) {
    const Answer cancel{false, "", false};
    // An unticked password is tried alone, and unless it opens, the saved list follows, even after
    // status 1. In the row where t is ticked, the empty list and x both get 2, as does the list
    // again. After t, the kept x still goes alone first, then the list, which now holds t. An
    // unticked y would have taken the place of x.
    const std::vector<RetryCase> cases = {
        {"the saved list opens", {"s"}, {0}, {}, {{"s"}}, 0},
        {"an unsaved password, then the list", {"s"}, {2, 1, 0}, {{true, "x", false}}, {{"s"}, {"x"}, {"s"}}, 0},
        {"an unsaved password opens", {"s"}, {2, 0}, {{true, "x", false}}, {{"s"}, {"x"}}, 0},
        {"a later password replaces x",
         {"s"},
         {2, 2, 2, 0},
         {{true, "x", false}, {true, "y", false}},
         {{"s"}, {"x"}, {"s"}, {"y"}},
         0},
        {"a ticked password does not replace x",
         {},
         {2, 2, 2, 2, 0},
         {{true, "x", false}, {true, "t", true}},
         {{}, {"x"}, {}, {"x"}, {"t"}},
         0},
        {"cancel", {"s"}, {2}, {cancel}, {{"s"}}, 2},
        {"cancel after a typed password", {}, {2, 2, 2}, {{true, "x", false}, cancel}, {{}, {"x"}, {}}, 2},
        {"a ticked password is in the list read again", {"s"}, {2, 0}, {{true, "t", true}}, {{"s"}, {"s", "t"}}, 0},
        {"status 1 at once", {"s"}, {1}, {}, {{"s"}}, 1},
        {"status 1 with nothing saved", {}, {1}, {}, {{}}, 1},
    };
    for (const RetryCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row needs its own fresh saved list, as earlier rows add passwords to it.
        SetUp();
        for (const std::string& text : row.saved)
            CSetting::GetInstance()->AddSavedPassword(workspacetest::EntryOf(text));

        std::deque<int> statuses(row.statuses.begin(), row.statuses.end());
        std::deque<Answer> answers(row.answers.begin(), row.answers.end());
        std::vector<KeyList> received;
        bool answeredBefore = false;
        const int result = OpenWithPasswordRetry(
            [&](const ZIDERO_KEY* keys, int count) {
                KeyList list;
                // The length is bounded by the key's size, so a key without a closing zero is not
                // read past its end.
                for (int i = 0; i < count; ++i) list.emplace_back(keys[i], strnlen(keys[i], sizeof(ZIDERO_KEY)));
                received.push_back(list);
                // An attempt beyond the script gets 1 instead of reading an empty queue; the extra
                // key list then fails the comparison with attempts.
                if (statuses.empty()) return 1;
                const int status = statuses.front();
                statuses.pop_front();
                return status;
            },
            [&](bool refused) {
                // The prompt hears that the password it gave last did not open.
                EXPECT_EQ(refused, answeredBefore);
                PasswordAnswer answer;
                if (answers.empty()) {
                    ADD_FAILURE() << "unexpected prompt";
                    return answer;
                }
                const Answer next = answers.front();
                answers.pop_front();
                answer.answered = next.answered;
                answer.entry = workspacetest::EntryOf(next.text);
                answer.saved = next.saved;
                // Updated only after the check above, so the first prompt must hear false and
                // later ones true.
                answeredBefore = answeredBefore || next.answered;
                // The prompt itself adds a ticked password to the list.
                if (next.saved) CSetting::GetInstance()->AddSavedPassword(answer.entry);
                return answer;
            });
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(received, row.attempts);
        // Anything left in either queue means the loop ended before the script did.
        EXPECT_TRUE(statuses.empty());
        EXPECT_TRUE(answers.empty());
    }
}

}  // namespace
