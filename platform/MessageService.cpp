/*
 * Implements MessageService with modal QMessageBoxes. information and error are captioned with the
 * application title given at creation. question takes its caption with each call and maps the
 * pressed button back to an Answer through fromButton.
 */
#include "MessageService.h"

#include <QMessageBox>

namespace platform {
namespace {

QMessageBox::StandardButton toButton(Answer answer) {
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    }
    // Reached only for a value outside the four enumerators.
    return QMessageBox::NoButton;
}

Answer fromButton(int button, QuestionButtons buttons) {
    switch (button) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        // Any other result, such as the box being closed without a button, counts as Cancel when
        // Cancel was offered and as No otherwise.
        return buttons == QuestionButtons::YesNoCancel ? Answer::Cancel : Answer::No;
    }
}

class QtMessageService : public MessageService {
public:
    QtMessageService(const QString& title, QWidget* parent) : title_(title), parent_(parent) {}

    void information(const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Ok, parent_);
        box.exec();
    }

    Answer question(const QString& text, const QString& title, QuestionButtons buttons, Answer defaultButton) override {
        // Yes and No are always offered; Cancel is added only for YesNoCancel.
        QMessageBox::StandardButtons set = QMessageBox::Yes | QMessageBox::No;
        if (buttons == QuestionButtons::YesNoCancel) {
            set |= QMessageBox::Cancel;
        }
        QMessageBox box(QMessageBox::Question, title, text, set, parent_);
        box.setDefaultButton(toButton(defaultButton));
        return fromButton(box.exec(), buttons);
    }

    void error(const QString& text) override {
        QMessageBox box(QMessageBox::Critical, title_, text, QMessageBox::Ok, parent_);
        box.exec();
    }

private:
    QString title_;
    // Not owned here; it is handed to each box as its parent and may be null.
    QWidget* parent_;
};

} // namespace

std::unique_ptr<MessageService> createMessageService(const QString& applicationTitle, QWidget* parent) {
    return std::make_unique<QtMessageService>(applicationTitle, parent);
}

} // namespace platform
