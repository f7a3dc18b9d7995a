#include "ContactEditor.h"

#include "DialogLook.h"
#include "ErrorText.h"

#include "AddressMemo.h"
#include "DateField.h"
#include "FieldLook.h"
#include "MailLink.h"
#include "PhotoBox.h"

#include <ProgramFolder.h>

#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace editor {
namespace {

// What the date field shows for a date it cannot hold: the date itself when there is one.
QString noDateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("не указана");
}

} // namespace

ContactEditor::ContactEditor(const std::string& programFolder, platform::MessageService& messages,
                             platform::Launcher& launcher, picture::PhotoImporter* importer, QWidget* parent)
    : QDialog(parent), programFolder_(programFolder), messages_(messages), launcher_(launcher), importer_(importer) {
    setObjectName(QStringLiteral("FormNew"));
    // Title bar with the system menu and the close box only, in the small face the fixed layout was drawn
    // for: larger faces would not fit the 21-pixel fields.
    platform::makeFixedDialog(*this, 382, 328);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    setModal(true);
    buildControls();
    connectControls();
}

ContactEditor::~ContactEditor() = default;

void ContactEditor::connectControls() {
    connect(saveButton_, &QPushButton::clicked, this, &ContactEditor::saveClicked);
    connect(closeButton_, &QPushButton::clicked, this, &ContactEditor::closeClicked);
    connect(addPhotoButton_, &QToolButton::clicked, this, &ContactEditor::addPhotoClicked);
    connect(removePhotoButton_, &QToolButton::clicked, this, &ContactEditor::removePhotoClicked);
    for (QLineEdit* mail : {mail1Field_, mail2Field_, mail3Field_}) {
        mail->installEventFilter(this);
    }
}

void ContactEditor::setHost(EditorHost* host) {
    host_ = host;
}

store::ContactValues ContactEditor::contactValues() const {
    store::ContactValues values{fioField_->text(),    phone1Field_->text(),   phone2Field_->text(),
                                phone3Field_->text(), mail1Field_->text(),    mail2Field_->text(),
                                mail3Field_->text(),  addressField_->lines(), QDate()};
    if (birthDateField_->hasDate()) {
        values.dataRojd = birthDateField_->date();
    } else {
        values.dataRojd = hiddenDate_;
        values.keptDataRojd = keptDate_;
    }
    return values;
}

void ContactEditor::setContactValues(const store::ContactValues& values) {
    fioField_->setText(values.fio);
    phone1Field_->setText(values.tel1);
    phone2Field_->setText(values.tel2);
    phone3Field_->setText(values.tel3);
    mail1Field_->setText(values.mail1);
    mail2Field_->setText(values.mail2);
    mail3Field_->setText(values.mail3);
    showDate(values);
    addressField_->setLines(values.adrLines);
}

void ContactEditor::showDate(const QDate& date) {
    // Nothing of an earlier contact's hidden date may come back should the user step down to "no date".
    hiddenDate_ = QDate();
    keptDate_.reset();
    birthDateField_->setSpecialValueText(noDateText(QDate()));
    birthDateField_->setDate(date);
}

void ContactEditor::showDate(const store::ContactValues& values) {
    // A date the field cannot show must not leave the previous contact's date on screen, to be saved
    // into this contact: the field shows no date and the stored one is kept.
    if (values.dataRojd.isValid() && values.dataRojd >= store::firstShownDate()) {
        showDate(values.dataRojd);
        return;
    }
    hiddenDate_ = values.dataRojd;
    keptDate_ = values.keptDataRojd;
    const QDate shown = hiddenDate_.isValid() || !keptDate_ ? hiddenDate_ : keptDate_->calendarDate;
    birthDateField_->showNoDate(noDateText(shown));
}

std::optional<picture::Picture> ContactEditor::photo() const {
    return photoBox_->photo();
}

void ContactEditor::setPhoto(std::optional<picture::Picture> picture) {
    photoBox_->setPhoto(std::move(picture));
    photoChanged_ = true;
}

void ContactEditor::setStoredPhoto(std::optional<picture::Picture> picture) {
    photoBox_->setPhoto(std::move(picture));
    photoChanged_ = false;
}

void ContactEditor::setDateTime(const QDateTime& now) {
    showDate(now.date());
}

// ---- showing and closing

void ContactEditor::setVisible(bool visible) {
    if (visible && !isVisible()) {
        platform::centreOverOwner(*this);
    }
    QDialog::setVisible(visible);
}

void ContactEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        setUpForTitle();
    }
}

void ContactEditor::setUpForTitle() {
    if (windowTitle() == viewCaption()) {
        setUpViewMode();
    } else {
        setUpEditMode();
    }
}

void ContactEditor::setUpViewMode() {
    // An empty e-mail field keeps whatever cursor it had; making it read-only must not reset it.
    const QCursor cursors[] = {mail1Field_->cursor(), mail2Field_->cursor(), mail3Field_->cursor()};
    setFieldsReadOnly(true);
    addPhotoButton_->hide();
    removePhotoButton_->hide();
    saveButton_->hide();
    paintPhotoPanel(photoPanel_, true);
    // Nothing to type into: the focus waits on "Закрыть", and the name shows no selection or caret.
    fioField_->deselect();
    closeButton_->setFocus();
    QLineEdit* const mails[] = {mail1Field_, mail2Field_, mail3Field_};
    for (int i = 0; i < 3; ++i) {
        QLineEdit* mail = mails[i];
        mail->setCursor(mail->text().isEmpty() ? cursors[i] : QCursor(Qt::PointingHandCursor));
    }
}

void ContactEditor::setUpEditMode() {
    setFieldsReadOnly(false);
    addPhotoButton_->show();
    removePhotoButton_->show();
    saveButton_->show();
    paintPhotoPanel(photoPanel_, false);
    fioField_->setFocus();
    // The edit field's own default cursor, the text beam.
    for (QLineEdit* mail : {mail1Field_, mail2Field_, mail3Field_}) {
        mail->setCursor(Qt::IBeamCursor);
    }
}

void ContactEditor::setFieldsReadOnly(bool readOnly) {
    for (QLineEdit* edit :
         {fioField_, phone1Field_, phone2Field_, phone3Field_, mail1Field_, mail2Field_, mail3Field_}) {
        edit->setReadOnly(readOnly);
        paintField(edit, readOnly);
    }
    addressField_->setReadOnly(readOnly);
    paintField(addressField_, readOnly);
    birthDateField_->setReadOnly(readOnly);
    paintField(birthDateField_, readOnly);
}

void ContactEditor::done(int result) {
    clearAndClose();
    QDialog::done(result);
}

void ContactEditor::clearAndClose() {
    for (QLineEdit* edit :
         {fioField_, phone1Field_, phone2Field_, phone3Field_, mail1Field_, mail2Field_, mail3Field_}) {
        edit->clear();
    }
    addressField_->clear();
    photoBox_->setPhoto(std::nullopt);
    photoChanged_ = false;
}

void ContactEditor::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Esc does not close the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- saving

void ContactEditor::saveClicked() {
    if (saveChecksPass()) {
        saveThroughHost();
    }
}

bool ContactEditor::saveChecksPass() {
    // A name of blanks only is not empty and passes, as the stored name is the text as typed.
    if (fioField_->text().isEmpty()) {
        messages_.information(QStringLiteral("Поле \"ФИО\" должно быть заполнено!"));
        return false;
    }
    if (!contacts::fileExists(contacts::basePath(programFolder_))) {
        messages_.information(QStringLiteral("Не найден файл базы данных!"));
        return false;
    }
    if (!contacts::folderExists(contacts::photosPath(programFolder_))) {
        messages_.information(QStringLiteral("Не найдена папка для сохранения фотографий! Перезапустите программу."));
        return false;
    }
    return host_ != nullptr;
}

void ContactEditor::saveThroughHost() {
    // A failed store operation keeps the window open with the input, so the user can try again.
    try {
        if (windowTitle() == addCaption()) {
            if (host_->isDuplicateName(fioField_->text())) {
                return;
            }
            host_->addContact();
            accept();
        }
        if (windowTitle() == editCaption()) {
            host_->updateContact();
            accept();
        }
    } catch (const std::exception& error) {
        messages_.error(platform::errorText(error));
    }
}

void ContactEditor::closeClicked() {
    close();
}

// ---- photo

void ContactEditor::addPhotoClicked() {
    if (!importer_) {
        return;
    }
    const QStringList names = importer_->choosePictureFiles(this);
    if (!names.isEmpty() && QFileInfo::exists(names.first())) {
        loadPhoto(names.first());
    }
}

void ContactEditor::loadPhoto(const QString& path) {
    if (!importer_) {
        return;
    }
    try {
        const QImage image = importer_->importPhoto(path);
        // A decoder that ends without a picture leaves the box as it was.
        if (!image.isNull()) {
            photoBox_->takeImportedPixels(image);
            photoChanged_ = true;
        }
    } catch (const picture::CannotLoadPicture&) {
        messages_.information(QStringLiteral("Невозможно загрузить файл ") + QFileInfo(path).fileName() +
                              QStringLiteral("!"));
    } catch (const std::exception& error) {
        messages_.error(platform::errorText(error));
    }
}

void ContactEditor::removePhotoClicked() {
    photoBox_->setPhoto(std::nullopt);
    photoChanged_ = true;
}

// ---- starting a mail

bool ContactEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == mail1Field_) {
            mail1Clicked();
        } else if (watched == mail2Field_) {
            mail2Clicked();
        } else if (watched == mail3Field_) {
            mail3Clicked();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ContactEditor::mail1Clicked() {
    mailClicked(mail1Field_);
}

void ContactEditor::mail2Clicked() {
    mailClicked(mail2Field_);
}

void ContactEditor::mail3Clicked() {
    mailClicked(mail3Field_);
}

void ContactEditor::mailClicked(QLineEdit* field) {
    if (windowTitle() != viewCaption() || field->text().isEmpty()) {
        return;
    }
    // Whether a mail program took the address is not examined.
    launcher_.openUrl(mailtoUrl(field->text()));
}

} // namespace editor
