#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace platform {

enum class Answer { Ok, Yes, No, Cancel };
enum class QuestionButtons { YesNo, YesNoCancel };

// Every message box of the programs goes through here, so tests can answer them instead of a user.
class MessageService {
public:
    virtual ~MessageService() = default;
    // The plain information box: the text, OK, no icon, the application title as caption.
    virtual void information(const QString& text) = 0;
    // The question box with the question icon; returns the button pressed (Cancel/No when closed).
    virtual Answer question(const QString& text, const QString& title, QuestionButtons buttons,
                            Answer defaultButton) = 0;
    // The standard error box: the error's text, the application title, the stop icon.
    virtual void error(const QString& text) = 0;
};

// Real boxes over QMessageBox, owned by `parent` when one is given.
std::unique_ptr<MessageService> createMessageService(const QString& applicationTitle, QWidget* parent = nullptr);

} // namespace platform
