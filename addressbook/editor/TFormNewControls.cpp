// Builds the editor's controls at their fixed places; the handlers live in TFormNew.cpp.
#include "TFormNew.h"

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

// Character limits for the line edits: the name field takes up to 150, phones and mail addresses
// up to 50 each.
constexpr int kNameLimit = 150;
constexpr int kShortLimit = 50;
constexpr int kButtonHeight = 25;

// A captioned group box at a fixed place; the parent takes ownership, so nothing here deletes it.
QGroupBox* AddFrame(QWidget* parent, const QString& caption, const QRect& geometry) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setGeometry(geometry);
    return frame;
}

// A plain box frame, one pixel wide, inside a group box, with a named object so it can be found
// and styled by name.
QFrame* AddPanel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::Box);
    panel->setLineWidth(1);
    panel->setGeometry(geometry);
    return panel;
}

// Every edit shares left 8 and size 209×21, so only the top and the length limit differ between
// fields; the validator is parented to the edit and is deleted with it.
QLineEdit* AddEdit(QWidget* frame, const char* name, int top, int limit) {
    auto* edit = new QLineEdit(frame);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(8, top, 209, 21);
    edit->setMaxLength(limit);
    edit->setValidator(new Cp1251Validator(edit));
    PaintField(edit, false);
    return edit;
}

// Mail edits are ordinary short edits with an underlined font; the same 50-character limit and
// validator apply.
QLineEdit* AddMailEdit(QWidget* frame, const char* name, int top) {
    QLineEdit* edit = AddEdit(frame, name, top, kShortLimit);
    QFont font = edit->font();
    font.setUnderline(true);
    edit->setFont(font);
    return edit;
}

QPushButton* AddButton(QWidget* frame, const char* name, const QString& text, QStyle::StandardPixmap icon,
                       const QRect& geometry) {
    auto* button = new QPushButton(frame->style()->standardIcon(icon), text, frame);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    // Enter must not click anything by itself.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Tool buttons take no focus, so clicking one leaves the caret in the field being typed and keeps
// them out of the tab chain; only the left edge differs, at top 128 and size 25×25.
QToolButton* AddToolButton(QWidget* parent, const char* name, const QString& tip, QStyle::StandardPixmap icon,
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

void TFormNew::BuildControls() {
    // The outer panel holds every control; setFixedSize keeps its 382×328 layout from stretching
    // with the dialog.
    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setFrameShape(QFrame::NoFrame);
    RzPanel1->setGeometry(0, 0, 382, 328);
    RzPanel1->setFixedSize(382, 328);

    QGroupBox* photoFrame = AddFrame(RzPanel1, QStringLiteral("Фотография"), {8, 8, 137, 121});
    RzPanel2 = AddPanel(photoFrame, "RzPanel2", {1, 14, 135, 106});
    PaintPhotoPanel(RzPanel2, false);
    // The photo box is inset 2 pixels on each side of its 135×106 panel, giving 131×102.
    Image1 = new PhotoBox(RzPanel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(2, 2, 131, 102);

    QGroupBox* nameFrame = AddFrame(RzPanel1, QStringLiteral("ФИО"), {152, 8, 225, 49});
    RzEditFIO = AddEdit(nameFrame, "RzEditFIO", 16, kNameLimit);

    QGroupBox* phoneFrame = AddFrame(RzPanel1, QStringLiteral("Телефоны"), {152, 64, 225, 97});
    RzEditTel1 = AddEdit(phoneFrame, "RzEditTel1", 16, kShortLimit);
    RzEditTel2 = AddEdit(phoneFrame, "RzEditTel2", 40, kShortLimit);
    RzEdittel3 = AddEdit(phoneFrame, "RzEdittel3", 64, kShortLimit);

    QGroupBox* mailFrame = AddFrame(RzPanel1, QStringLiteral("Адреса электронной почты"), {152, 168, 225, 97});
    RzEditMail1 = AddMailEdit(mailFrame, "RzEditMail1", 16);
    RzEditMail2 = AddMailEdit(mailFrame, "RzEditMail2", 40);
    RzEditMail3 = AddMailEdit(mailFrame, "RzEditMail3", 64);

    QGroupBox* addressFrame = AddFrame(RzPanel1, QStringLiteral("Почтовый адрес"), {8, 160, 137, 105});
    // The address memo sits in a framed panel the same way as the photo, inset 2 pixels, and has
    // its own frame removed so only the panel's box shows.
    RzPanel3 = AddPanel(addressFrame, "RzPanel3", {1, 14, 135, 90});
    RzMemoAdr = new AddressMemo(RzPanel3);
    RzMemoAdr->setObjectName(QStringLiteral("RzMemoAdr"));
    RzMemoAdr->setFrameShape(QFrame::NoFrame);
    RzMemoAdr->setGeometry(2, 2, 131, 86);

    QGroupBox* dateFrame = AddFrame(RzPanel1, QStringLiteral("Дата рождения"), {8, 272, 137, 49});
    RzDateTimeEditDataRojd = new DateField(dateFrame);
    RzDateTimeEditDataRojd->setObjectName(QStringLiteral("RzDateTimeEditDataRojd"));
    RzDateTimeEditDataRojd->setGeometry(8, 16, 121, 21);

    // The save and close buttons share a captionless group box aligned with the field column at
    // left 152.
    QGroupBox* buttonFrame = AddFrame(RzPanel1, QString(), {152, 272, 225, 49});
    RzBitBtnSave = AddButton(buttonFrame, "RzBitBtnSave", QStringLiteral("Сохранить"), QStyle::SP_DialogSaveButton,
                             {8, 16, 89, kButtonHeight});
    RzBitBtnClose = AddButton(buttonFrame, "RzBitBtnClose", QStringLiteral("Закрыть"),
                              QStyle::SP_DialogCloseButton, {128, 16, 91, kButtonHeight});

    RzToolButtonAddFoto = AddToolButton(RzPanel1, "RzToolButtonAddFoto", QStringLiteral("Загрузить фотографию"),
                                        QStyle::SP_DialogOpenButton, 32);
    RzToolButtonDelFoto = AddToolButton(RzPanel1, "RzToolButtonDelFoto", QStringLiteral("Удалить фотографию"),
                                        QStyle::SP_TrashIcon, 96);

    // Tab order runs name, phones, mails, address, date, then save and close; the photo box and
    // the two tool buttons are left out.
    QWidget* order[] = {RzEditFIO, RzEditTel1, RzEditTel2, RzEdittel3, RzEditMail1, RzEditMail2, RzEditMail3,
                        RzMemoAdr, RzDateTimeEditDataRojd, RzBitBtnSave, RzBitBtnClose};
    // Starting at 1 lets each step link the previous widget to the current one: eleven widgets
    // give ten setTabOrder calls.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

} // namespace editor
