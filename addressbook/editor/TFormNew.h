#pragma once

#include "EditorCaptions.h"
#include "EditorHost.h"
#include "EditorValues.h"

#include <Launcher.h>
#include <MessageService.h>
#include <Picture.h>
#include <PhotoImporter.h>

#include <QDateTime>
#include <QDialog>

#include <optional>
#include <string>

class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace editor {

class AddressMemo;
class DateField;
class PhotoBox;

// The entry editor: one contact added, edited or viewed, the mode told by the window title.
// Created once and reused; every closing clears the data fields and the photo.
class TFormNew : public QDialog {
    Q_OBJECT
public:
    TFormNew(const std::string& programFolder, platform::MessageService& messages, platform::Launcher& launcher,
             picture::PhotoImporter* importer, QWidget* parent = nullptr);
    ~TFormNew() override;

    void SetHost(EditorHost* host);
    EditorValues Values() const;
    void SetValues(const EditorValues& values);
    std::optional<picture::Picture> Picture() const;
    // A new picture for the box, as a photo import puts it there: saving writes it.
    void SetPicture(std::optional<picture::Picture> picture);
    // The contact's photo as read from its file: untouched until the user loads or removes a photo.
    void SetStoredPicture(std::optional<picture::Picture> picture);
    // True once a photo was loaded, set or removed since the stored one was shown or the editor closed.
    bool PhotoChanged() const { return photoChanged_; }
    // Add mode starts the date field from the current moment; the field keeps only the date.
    void SetDateTime(const QDateTime& now);

    void FormShow();
    void FormClose();
    void RzBitBtnSaveClick();
    void RzBitBtnCloseClick();
    void RzToolButtonAddFotoClick();
    void RzToolButtonDelFotoClick();
    void LoadFoto(const QString& path);
    void RzEditMail1Click();
    void RzEditMail2Click();
    void RzEditMail3Click();

    void setVisible(bool visible) override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ConnectControls();
    void SetUpViewMode();
    void SetUpEditMode();
    void SetFieldsReadOnly(bool readOnly);
    void ShowDate(const EditorValues& values);
    void ShowDate(const QDate& date);
    void MailClick(QLineEdit* field);
    bool SaveChecksPass();
    void SaveThroughHost();
    void CentreOverMainWindow();

    std::string programFolder_;
    platform::MessageService& messages_;
    platform::Launcher& launcher_;
    picture::PhotoImporter* importer_;
    EditorHost* host_ = nullptr;
    // The date the date field was given but cannot show (null for none, or a day before its first)
    // and the stored date it stands for; both go back unchanged while the field has no date.
    QDate hiddenDate_;
    std::optional<KeptDate> keptDate_;
    bool photoChanged_ = false;

    QFrame* RzPanel1 = nullptr;
    QFrame* RzPanel2 = nullptr;
    QFrame* RzPanel3 = nullptr;
    PhotoBox* Image1 = nullptr;
    QLineEdit* RzEditFIO = nullptr;
    QLineEdit* RzEditTel1 = nullptr;
    QLineEdit* RzEditTel2 = nullptr;
    QLineEdit* RzEdittel3 = nullptr;
    QLineEdit* RzEditMail1 = nullptr;
    QLineEdit* RzEditMail2 = nullptr;
    QLineEdit* RzEditMail3 = nullptr;
    AddressMemo* RzMemoAdr = nullptr;
    DateField* RzDateTimeEditDataRojd = nullptr;
    QPushButton* RzBitBtnSave = nullptr;
    QPushButton* RzBitBtnClose = nullptr;
    QToolButton* RzToolButtonAddFoto = nullptr;
    QToolButton* RzToolButtonDelFoto = nullptr;
};

} // namespace editor
