#pragma once

#include "DataFolder.h"

#include <QDialog>

#include <string>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace platform {
class Autostart;
class MessageService;
} // namespace platform

namespace settings {

// The settings dialog: whether the birthday tracker starts at log-on. Created once; keeps its radio
// buttons between openings. The owner calls readSetting() and shows the dialog modally only when it
// returns true.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // "Setting.dat" is kept in the data folder; the log-on entry starts "Natalog" from the program folder.
    SettingsDialog(contacts::Folders folders, platform::MessageService& messages, platform::Autostart& autostart,
                   QWidget* parent = nullptr);

    // Sets the radio buttons from "Setting.dat"; they keep their state when the file is missing or empty.
    // False when the file could not be read: the error box was shown and the dialog must not open.
    bool readSetting();
    // Stores the radio buttons into an existing "Setting.dat". Raises contacts::IoError.
    void writeSetting();
    // Adds or deletes the log-on entry `valueName` for the tracker in the program folder; failures are ignored.
    void setAutoRun(const std::string& valueName, bool remove);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void checkDefaultChoice();
    void saveClicked();
    void closeClicked();

    contacts::Folders folders_;
    platform::MessageService& messages_;
    platform::Autostart& autostart_;
    QGroupBox* choiceBox_;
    QRadioButton* trackButton_;
    QRadioButton* dontTrackButton_;
    QPushButton* saveButton_;
    QPushButton* closeButton_;
};

} // namespace settings
