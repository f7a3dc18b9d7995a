// Builds the editor's controls at their fixed places; the handlers live in ContactEditor.cpp.
#include "ContactEditor.h"

#include "AddressMemo.h"
#include "DateField.h"
#include "FieldGuards.h"
#include "FieldLook.h"
#include "PhotoBox.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace editor {
namespace {

// QLineEdit::setMaxLength caps what can be typed or pasted: 150 for the name field, 50 through
// kShortLimit for each phone and mail field.
constexpr int kNameLimit = 150;
constexpr int kShortLimit = 50;
// Shared by the save and close buttons so both stand the same height in the button frame.
constexpr int kButtonHeight = 25;

// Geometry is absolute in the parent's coordinates, as is every place in this file; the parent
// owns the new group box and deletes it.
QGroupBox* addFrame(QWidget* parent, const QString& caption, const QRect& geometry) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setGeometry(geometry);
    return frame;
}

// The object name also serves the style sheets and finders; the panel's colour is set apart, by
// paintPhotoPanel through its palette.
QFrame* addPanel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::Box);
    panel->setLineWidth(1);
    panel->setGeometry(geometry);
    return panel;
}

// The object name must be set before paintField, whose style sheet selector is the class name plus
// "#" plus the object name; without it the border and fill rule would match nothing. The validator
// is parented to the edit, so it is deleted with it.
QLineEdit* addEdit(QWidget* frame, const char* name, int top, int limit) {
    auto* edit = new QLineEdit(frame);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(8, top, 209, 21);
    edit->setMaxLength(limit);
    edit->setValidator(new Cp1251Validator(edit));
    paintField(edit, false);
    return edit;
}

// Same size, limit and validator as the other fields; only the underline marks it as an address.
QLineEdit* addMailEdit(QWidget* frame, const char* name, int top) {
    QLineEdit* edit = addEdit(frame, name, top, kShortLimit);
    QFont font = edit->font();
    font.setUnderline(true);
    edit->setFont(font);
    return edit;
}

QPushButton* addButton(QWidget* frame, const char* name, const QString& text, QStyle::StandardPixmap icon,
                       const QRect& geometry) {
    // The icon comes from the frame's style, so it follows the platform's look.
    auto* button = new QPushButton(frame->style()->standardIcon(icon), text, frame);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    // Enter must not click anything by itself.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// All tool buttons sit at y 128, just under the photo frame (8 + 121 = 129 overlaps it by one
// pixel); NoFocus keeps them out of the tab chain below.
QToolButton* addToolButton(QWidget* parent, const char* name, const QString& tip, QStyle::StandardPixmap icon,
                           int left) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(left, 128, 25, 25);
    return button;
}

} // namespace

// Every widget keeps the object name it had in the first version of the program: the tests and
// assistive technology find the widgets by those names, so they stay while the members are named by role.
void ContactEditor::buildControls() {
    // Fixed at 382 by 328, so the absolute places below never shift when the window is resized.
    contentPanel_ = new QFrame(this);
    contentPanel_->setObjectName(QStringLiteral("RzPanel1"));
    contentPanel_->setFrameShape(QFrame::NoFrame);
    contentPanel_->setGeometry(0, 0, 382, 328);
    contentPanel_->setFixedSize(382, 328);

    QGroupBox* photoFrame = addFrame(contentPanel_, QStringLiteral("Фотография"), {8, 8, 137, 121});
    // The panel sits inside the group box under its caption; photoBox_ is inset 2 pixels within
    // it, 131 by 102 in 135 by 106, leaving the panel's colour as a rim.
    photoPanel_ = addPanel(photoFrame, "RzPanel2", {1, 14, 135, 106});
    // Starts in the editing colour, white; view mode repaints it.
    paintPhotoPanel(photoPanel_, false);
    photoBox_ = new PhotoBox(photoPanel_);
    photoBox_->setObjectName(QStringLiteral("Image1"));
    photoBox_->setGeometry(2, 2, 131, 102);

    QGroupBox* nameFrame = addFrame(contentPanel_, QStringLiteral("ФИО"), {152, 8, 225, 49});
    fioField_ = addEdit(nameFrame, "RzEditFIO", 16, kNameLimit);

    QGroupBox* phoneFrame = addFrame(contentPanel_, QStringLiteral("Телефоны"), {152, 64, 225, 97});
    phone1Field_ = addEdit(phoneFrame, "RzEditTel1", 16, kShortLimit);
    phone2Field_ = addEdit(phoneFrame, "RzEditTel2", 40, kShortLimit);
    phone3Field_ = addEdit(phoneFrame, "RzEdittel3", 64, kShortLimit);

    QGroupBox* mailFrame = addFrame(contentPanel_, QStringLiteral("Адреса электронной почты"), {152, 168, 225, 97});
    mail1Field_ = addMailEdit(mailFrame, "RzEditMail1", 16);
    mail2Field_ = addMailEdit(mailFrame, "RzEditMail2", 40);
    mail3Field_ = addMailEdit(mailFrame, "RzEditMail3", 64);

    QGroupBox* addressFrame = addFrame(contentPanel_, QStringLiteral("Почтовый адрес"), {8, 160, 137, 105});
    addressPanel_ = addPanel(addressFrame, "RzPanel3", {1, 14, 135, 90});
    addressField_ = new AddressMemo(addressPanel_);
    addressField_->setObjectName(QStringLiteral("RzMemoAdr"));
    addressField_->setFrameShape(QFrame::NoFrame);
    addressField_->setGeometry(2, 2, 131, 86);

    QGroupBox* dateFrame = addFrame(contentPanel_, QStringLiteral("Дата рождения"), {8, 272, 137, 49});
    birthDateField_ = new DateField(dateFrame);
    birthDateField_->setObjectName(QStringLiteral("RzDateTimeEditDataRojd"));
    birthDateField_->setGeometry(8, 16, 121, 21);

    // No caption: the frame only groups the two buttons.
    QGroupBox* buttonFrame = addFrame(contentPanel_, QString(), {152, 272, 225, 49});
    saveButton_ = addButton(buttonFrame, "RzBitBtnSave", QStringLiteral("Сохранить"), QStyle::SP_DialogSaveButton,
                            {8, 16, 89, kButtonHeight});
    closeButton_ = addButton(buttonFrame, "RzBitBtnClose", QStringLiteral("Закрыть"), QStyle::SP_DialogCloseButton,
                             {128, 16, 91, kButtonHeight});

    // Placed at left 32 and 96 over the photo frame's bottom edge; the other controls give no room
    // for them.
    addPhotoButton_ = addToolButton(contentPanel_, "RzToolButtonAddFoto", QStringLiteral("Загрузить фотографию"),
                                    QStyle::SP_DialogOpenButton, 32);
    removePhotoButton_ = addToolButton(contentPanel_, "RzToolButtonDelFoto", QStringLiteral("Удалить фотографию"),
                                       QStyle::SP_TrashIcon, 96);

    // Eleven widgets give ten setTabOrder links; the two photo buttons are left out, as they never
    // take focus.
    QWidget* order[] = {fioField_,   phone1Field_,  phone2Field_,    phone3Field_, mail1Field_, mail2Field_,
                        mail3Field_, addressField_, birthDateField_, saveButton_,  closeButton_};
    // Starting at 1 links each widget to the one before it, so the first needs no predecessor.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

} // namespace editor
