#pragma once

#include "ContactValues.h"
#include "EditorCaptions.h"
#include "EditorHost.h"

#include <Launcher.h>
#include <MessageService.h>
#include <PhotoImporter.h>
#include <Picture.h>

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
class ContactEditor : public QDialog {
    Q_OBJECT
public:
    ContactEditor(const std::string& programFolder, platform::MessageService& messages, platform::Launcher& launcher,
                  picture::PhotoImporter* importer, QWidget* parent = nullptr);
    ~ContactEditor() override;

    void setHost(EditorHost* host);
    store::ContactValues contactValues() const;
    void setContactValues(const store::ContactValues& values);
    std::optional<picture::Picture> photo() const;
    // A new picture for the box, as a photo import puts it there: saving writes it.
    void setPhoto(std::optional<picture::Picture> picture);
    // The contact's photo as read from its file: untouched until the user loads or removes a photo.
    void setStoredPhoto(std::optional<picture::Picture> picture);
    // True once a photo was loaded, set or removed since the stored one was shown or the editor closed.
    bool photoChanged() const { return photoChanged_; }
    // Add mode starts the date field from the current moment; the field keeps only the date.
    void setDateTime(const QDateTime& now);

    void setUpForTitle();
    void clearAndClose();
    void saveClicked();
    void closeClicked();
    void addPhotoClicked();
    void removePhotoClicked();
    void loadPhoto(const QString& path);
    void mail1Clicked();
    void mail2Clicked();
    void mail3Clicked();

    void setVisible(bool visible) override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void setUpViewMode();
    void setUpEditMode();
    void setFieldsReadOnly(bool readOnly);
    void showDate(const store::ContactValues& values);
    void showDate(const QDate& date);
    void mailClicked(QLineEdit* field);
    bool saveChecksPass();
    void saveThroughHost();

    std::string programFolder_;
    platform::MessageService& messages_;
    platform::Launcher& launcher_;
    picture::PhotoImporter* importer_;
    EditorHost* host_ = nullptr;
    // The date the date field was given but cannot show (null for none, or a day before its first)
    // and the stored date it stands for; both go back unchanged while the field has no date.
    QDate hiddenDate_;
    std::optional<store::KeptDate> keptDate_;
    bool photoChanged_ = false;

    QFrame* contentPanel_ = nullptr;
    QFrame* photoPanel_ = nullptr;
    QFrame* addressPanel_ = nullptr;
    PhotoBox* photoBox_ = nullptr;
    QLineEdit* fioField_ = nullptr;
    QLineEdit* phone1Field_ = nullptr;
    QLineEdit* phone2Field_ = nullptr;
    QLineEdit* phone3Field_ = nullptr;
    QLineEdit* mail1Field_ = nullptr;
    QLineEdit* mail2Field_ = nullptr;
    QLineEdit* mail3Field_ = nullptr;
    AddressMemo* addressField_ = nullptr;
    DateField* birthDateField_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QToolButton* addPhotoButton_ = nullptr;
    QToolButton* removePhotoButton_ = nullptr;
};

} // namespace editor
