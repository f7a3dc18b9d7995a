/*
 * Implements MessageService by appending every information, question and error call to shown.
 * question returns the answers queued with queueAnswer in the order they were queued.
 */
#pragma once

#include "MessageService.h"

#include <QList>
#include <QString>

#include <deque>

namespace platform {

// Records every box instead of showing it; questions take the answers queued by the test, in order.
class FakeMessageService : public MessageService {
public:
    enum class Kind { Information, Question, Error };
    struct Shown {
        Kind kind;
        QString text;
        QString title;
        // These defaults fill the entries for information and error boxes, which have no buttons.
        QuestionButtons buttons = QuestionButtons::YesNo;
        Answer defaultButton = Answer::Ok;
    };

    void queueAnswer(Answer answer) { answers_.push_back(answer); }

    void information(const QString& text) override { shown.append({Kind::Information, text, {}}); }
    Answer question(const QString& text, const QString& title, QuestionButtons buttons, Answer defaultButton) override {
        shown.append({Kind::Question, text, title, buttons, defaultButton});
        // With the queue empty, a question gets the negative answer: Cancel for Yes/No/Cancel
        // boxes and No for the others.
        if (answers_.empty()) {
            return buttons == QuestionButtons::YesNoCancel ? Answer::Cancel : Answer::No;
        }
        const Answer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    void error(const QString& text) override { shown.append({Kind::Error, text, {}}); }

    QList<Shown> shown;

private:
    std::deque<Answer> answers_;
};

} // namespace platform
