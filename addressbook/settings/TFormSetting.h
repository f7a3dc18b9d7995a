#pragma once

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
// buttons between openings. The owner calls ReadSetting() and shows the dialog modally only when it
// returns true.
class TFormSetting : public QDialog {
    Q_OBJECT
public:
    TFormSetting(std::string programFolder, platform::MessageService& messages, platform::Autostart& autostart,
                 QWidget* parent = nullptr);

    // Sets the radio buttons from "Setting.dat"; they keep their state when the file is missing or empty.
    // False when the file could not be read: the error box was shown and the dialog must not open.
    bool ReadSetting();
    // Stores the radio buttons into an existing "Setting.dat". Raises contacts::IoError.
    void WriteSetting();
    // Adds or deletes the log-on entry `valueName` for the tracker in the program folder; failures are ignored.
    void SetAutoRun(const std::string& valueName, bool remove);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void RzBitBtnZapSaveClick();
    void RzBitBtnZapCloseClick();

    std::string programFolder_;
    platform::MessageService& messages_;
    platform::Autostart& autostart_;
    QGroupBox* RzGroupBox1;
    QRadioButton* RzRadioButtonVkl;
    QRadioButton* RzRadioButtonNo;
    QPushButton* RzBitBtnZapSave;
    QPushButton* RzBitBtnZapClose;
};

} // namespace settings
