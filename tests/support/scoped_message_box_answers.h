// Answers the program's message boxes for one scope, in order, and records
// each question, so that a test never blocks in a modal box. A box beyond
// the scripted answers fails the test and answers IDCANCEL. For test
// programs that link the toolkit (ui).
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <deque>
#include <vector>

#include "ui/popups/app_message_box.h"

namespace testsupport {

class ScopedMessageBoxAnswers {
public:
    struct Question {
        QString text;
        UINT type;
        bool operator==(const Question&) const = default;
    };

    explicit ScopedMessageBoxAnswers(std::vector<int> answers = {})
        : answers_(answers.begin(), answers.end()) {
        previous_ = SetMessageBoxHandler([this](const QString& text, UINT type) {
            questions_.push_back({text, type});
            if (answers_.empty()) {
                ADD_FAILURE() << "unexpected message box (type " << type << "): " << text.toStdString();
                return IDCANCEL;
            }
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }
    ~ScopedMessageBoxAnswers() { SetMessageBoxHandler(std::move(previous_)); }
    ScopedMessageBoxAnswers(const ScopedMessageBoxAnswers&) = delete;
    ScopedMessageBoxAnswers& operator=(const ScopedMessageBoxAnswers&) = delete;

    const std::vector<Question>& Questions() const { return questions_; }
    // Answers not asked for yet.
    size_t Unused() const { return answers_.size(); }

private:
    std::deque<int> answers_;
    std::vector<Question> questions_;
    MessageBoxHandler previous_;
};

}  // namespace testsupport
