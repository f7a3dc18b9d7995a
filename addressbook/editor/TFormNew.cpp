#include "TFormNew.h"

#include "WindowFont.h"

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

QString ErrorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// What the date field shows for a date it cannot hold: the date itself when there is one.
QString NoDateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("не указана");
}

} // namespace

TFormNew::TFormNew(const std::string& programFolder, platform::MessageService& messages,
                   platform::Launcher& launcher, picture::PhotoImporter* importer, QWidget* parent)
    : QDialog(parent), programFolder_(programFolder), messages_(messages), launcher_(launcher),
      importer_(importer) {
    setObjectName(QStringLiteral("FormNew"));
    // Title bar with the system menu and the close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    setModal(true);
    // The small face the fixed layout was drawn for; larger faces would not fit the 21-pixel fields.
    setFont(platform::WindowFont());
    BuildControls();
    setFixedSize(382, 328);
    ConnectControls();
}

TFormNew::~TFormNew() = default;

void TFormNew::ConnectControls() {
    connect(RzBitBtnSave, &QPushButton::clicked, this, &TFormNew::RzBitBtnSaveClick);
    connect(RzBitBtnClose, &QPushButton::clicked, this, &TFormNew::RzBitBtnCloseClick);
    connect(RzToolButtonAddFoto, &QToolButton::clicked, this, &TFormNew::RzToolButtonAddFotoClick);
    connect(RzToolButtonDelFoto, &QToolButton::clicked, this, &TFormNew::RzToolButtonDelFotoClick);
    for (QLineEdit* mail : {RzEditMail1, RzEditMail2, RzEditMail3}) {
        mail->installEventFilter(this);
    }
}

void TFormNew::SetHost(EditorHost* host) {
    host_ = host;
}

EditorValues TFormNew::Values() const {
    EditorValues values{RzEditFIO->text(),   RzEditTel1->text(),  RzEditTel2->text(),
                        RzEdittel3->text(),  RzEditMail1->text(), RzEditMail2->text(),
                        RzEditMail3->text(), RzMemoAdr->Lines(),  QDate()};
    if (RzDateTimeEditDataRojd->HasDate()) {
        values.dataRojd = RzDateTimeEditDataRojd->date();
    } else {
        values.dataRojd = hiddenDate_;
        values.keptDataRojd = keptDate_;
    }
    return values;
}

void TFormNew::SetValues(const EditorValues& values) {
    RzEditFIO->setText(values.fio);
    RzEditTel1->setText(values.tel1);
    RzEditTel2->setText(values.tel2);
    RzEdittel3->setText(values.tel3);
    RzEditMail1->setText(values.mail1);
    RzEditMail2->setText(values.mail2);
    RzEditMail3->setText(values.mail3);
    ShowDate(values);
    RzMemoAdr->SetLines(values.adrLines);
}

void TFormNew::ShowDate(const QDate& date) {
    // Nothing of an earlier contact's hidden date may come back should the user step down to "no date".
    hiddenDate_ = QDate();
    keptDate_.reset();
    RzDateTimeEditDataRojd->setSpecialValueText(NoDateText(QDate()));
    RzDateTimeEditDataRojd->setDate(date);
}

void TFormNew::ShowDate(const EditorValues& values) {
    // A date the field cannot show must not leave the previous contact's date on screen, to be saved
    // into this contact: the field shows no date and the stored one is kept.
    if (values.dataRojd.isValid() && values.dataRojd >= FirstShownDate()) {
        ShowDate(values.dataRojd);
        return;
    }
    hiddenDate_ = values.dataRojd;
    keptDate_ = values.keptDataRojd;
    const QDate shown = hiddenDate_.isValid() || !keptDate_ ? hiddenDate_ : keptDate_->calendarDate;
    RzDateTimeEditDataRojd->ShowNoDate(NoDateText(shown));
}

std::optional<picture::Picture> TFormNew::Picture() const {
    return Image1->Picture();
}

void TFormNew::SetPicture(std::optional<picture::Picture> picture) {
    Image1->SetPicture(std::move(picture));
    photoChanged_ = true;
}

void TFormNew::SetStoredPicture(std::optional<picture::Picture> picture) {
    Image1->SetPicture(std::move(picture));
    photoChanged_ = false;
}

void TFormNew::SetDateTime(const QDateTime& now) {
    ShowDate(now.date());
}

// ---- showing and closing

void TFormNew::setVisible(bool visible) {
    if (visible && !isVisible()) {
        CentreOverMainWindow();
    }
    QDialog::setVisible(visible);
}

void TFormNew::CentreOverMainWindow() {
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner) {
        return;
    }
    // The client areas are centred: the frame sizes are known only once the window manager framed us.
    QRect client = geometry();
    client.moveCenter(owner->geometry().center());
    setGeometry(client);
}

void TFormNew::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFormNew::FormShow() {
    if (windowTitle() == ViewCaption()) {
        SetUpViewMode();
    } else {
        SetUpEditMode();
    }
}

void TFormNew::SetUpViewMode() {
    // An empty e-mail field keeps whatever cursor it had; making it read-only must not reset it.
    const QCursor cursors[] = {RzEditMail1->cursor(), RzEditMail2->cursor(), RzEditMail3->cursor()};
    SetFieldsReadOnly(true);
    RzToolButtonAddFoto->hide();
    RzToolButtonDelFoto->hide();
    RzBitBtnSave->hide();
    PaintPhotoPanel(RzPanel2, true);
    // Nothing to type into: the focus waits on "Закрыть", and the name shows no selection or caret.
    RzEditFIO->deselect();
    RzBitBtnClose->setFocus();
    QLineEdit* const mails[] = {RzEditMail1, RzEditMail2, RzEditMail3};
    for (int i = 0; i < 3; ++i) {
        QLineEdit* mail = mails[i];
        mail->setCursor(mail->text().isEmpty() ? cursors[i] : QCursor(Qt::PointingHandCursor));
    }
}

void TFormNew::SetUpEditMode() {
    SetFieldsReadOnly(false);
    RzToolButtonAddFoto->show();
    RzToolButtonDelFoto->show();
    RzBitBtnSave->show();
    PaintPhotoPanel(RzPanel2, false);
    RzEditFIO->setFocus();
    // The edit field's own default cursor, the text beam.
    for (QLineEdit* mail : {RzEditMail1, RzEditMail2, RzEditMail3}) {
        mail->setCursor(Qt::IBeamCursor);
    }
}

void TFormNew::SetFieldsReadOnly(bool readOnly) {
    for (QLineEdit* edit : {RzEditFIO, RzEditTel1, RzEditTel2, RzEdittel3, RzEditMail1, RzEditMail2, RzEditMail3}) {
        edit->setReadOnly(readOnly);
        PaintField(edit, readOnly);
    }
    RzMemoAdr->setReadOnly(readOnly);
    PaintField(RzMemoAdr, readOnly);
    RzDateTimeEditDataRojd->setReadOnly(readOnly);
    PaintField(RzDateTimeEditDataRojd, readOnly);
}

void TFormNew::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TFormNew::FormClose() {
    for (QLineEdit* edit : {RzEditFIO, RzEditTel1, RzEditTel2, RzEdittel3, RzEditMail1, RzEditMail2, RzEditMail3}) {
        edit->clear();
    }
    RzMemoAdr->clear();
    Image1->SetPicture(std::nullopt);
    photoChanged_ = false;
}

void TFormNew::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Esc does not close the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- saving

void TFormNew::RzBitBtnSaveClick() {
    if (SaveChecksPass()) {
        SaveThroughHost();
    }
}

bool TFormNew::SaveChecksPass() {
    // A name of blanks only is not empty and passes, as the stored name is the text as typed.
    if (RzEditFIO->text().isEmpty()) {
        messages_.Information(QStringLiteral("Поле \"ФИО\" должно быть заполнено!"));
        return false;
    }
    if (!contacts::FileExists(contacts::BasePath(programFolder_))) {
        messages_.Information(QStringLiteral("Не найден файл базы данных!"));
        return false;
    }
    if (!contacts::FolderExists(contacts::PhotosPath(programFolder_))) {
        messages_.Information(
            QStringLiteral("Не найдена папка для сохранения фотографий! Перезапустите программу."));
        return false;
    }
    return host_ != nullptr;
}

void TFormNew::SaveThroughHost() {
    // A failed store operation keeps the window open with the input, so the user can try again.
    try {
        if (windowTitle() == AddCaption()) {
            if (host_->CheckDoubleFIO(RzEditFIO->text())) {
                return;
            }
            host_->AddZapis();
            accept();
        }
        if (windowTitle() == EditCaption()) {
            host_->UpdateZapis();
            accept();
        }
    } catch (const std::exception& error) {
        messages_.Error(ErrorText(error));
    }
}

void TFormNew::RzBitBtnCloseClick() {
    close();
}

// ---- photo

void TFormNew::RzToolButtonAddFotoClick() {
    if (!importer_) {
        return;
    }
    const QStringList names = importer_->ChoosePictureFiles(this);
    if (!names.isEmpty() && QFileInfo::exists(names.first())) {
        LoadFoto(names.first());
    }
}

void TFormNew::LoadFoto(const QString& path) {
    if (!importer_) {
        return;
    }
    try {
        const QImage image = importer_->ImportPhoto(path);
        // A decoder that ends without a picture leaves the box as it was.
        if (!image.isNull()) {
            Image1->TakeImportedPixels(image);
            photoChanged_ = true;
        }
    } catch (const picture::CannotLoadPicture&) {
        messages_.Information(QStringLiteral("Невозможно загрузить файл ") + QFileInfo(path).fileName() +
                              QStringLiteral("!"));
    } catch (const std::exception& error) {
        messages_.Error(ErrorText(error));
    }
}

void TFormNew::RzToolButtonDelFotoClick() {
    Image1->SetPicture(std::nullopt);
    photoChanged_ = true;
}

// ---- starting a mail

bool TFormNew::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == RzEditMail1) {
            RzEditMail1Click();
        } else if (watched == RzEditMail2) {
            RzEditMail2Click();
        } else if (watched == RzEditMail3) {
            RzEditMail3Click();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormNew::RzEditMail1Click() {
    MailClick(RzEditMail1);
}

void TFormNew::RzEditMail2Click() {
    MailClick(RzEditMail2);
}

void TFormNew::RzEditMail3Click() {
    MailClick(RzEditMail3);
}

void TFormNew::MailClick(QLineEdit* field) {
    if (windowTitle() != ViewCaption() || field->text().isEmpty()) {
        return;
    }
    // Whether a mail program took the address is not examined.
    launcher_.OpenUrl(MailtoUrl(field->text()));
}

} // namespace editor
