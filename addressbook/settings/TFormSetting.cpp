/*
 * Builds the fixed-size dialog that chooses whether the tracker starts at log-on, and keeps that
 * choice in two places: the setting file in the program folder and the log-on entry. The owner
 * calls ReadSetting first, which loads the file into the radio buttons. On each showing, showEvent
 * centres the dialog and checks "Не отслеживать" when neither button is checked. Save writes the
 * file first and only then adds or removes the log-on entry, so a failed write changes neither.
 */
#include "TFormSetting.h"

#include "DialogLook.h"
#include "IoError.h"
#include "ProgramFolder.h"
#include "SettingFile.h"

#include "Autostart.h"
#include "MessageService.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace settings {
namespace {

// Name under which the log-on entry is added and removed.
constexpr char kTrackerValueName[] = "Natalog.exe";
// Joined to the program folder by TrackerPath to give the path the log-on entry starts.
constexpr char kTrackerProgram[] = "Natalog";

// Both radios share the group box as parent, which is what makes Qt treat them as one
// auto-exclusive pair.
QRadioButton* MakeRadio(const QString& text, const char* name, const QRect& place, QWidget* parent) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setGeometry(place);
    return radio;
}

// Every button sits on the same row at 97 by 25 pixels; only `left` differs between them.
QPushButton* MakeButton(const QString& text, const char* name, QStyle::StandardPixmap glyph, int left,
                        QDialog* parent) {
    auto* button = new QPushButton(parent->style()->standardIcon(glyph), text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 96, 97, 25);
    button->setAutoDefault(false);
    return button;
}

// Auto-exclusive radio buttons refuse to uncheck the checked one; the record may ask for neither.
void SetChecked(QRadioButton& radio, bool checked) {
    if (checked) {
        radio.setChecked(true);
        return;
    }
    // With auto-exclusion off for a moment, the checked button can be unchecked. Turning it back
    // on keeps the user's clicks exclusive.
    radio.setAutoExclusive(false);
    radio.setChecked(false);
    radio.setAutoExclusive(true);
}

// Avoids a doubled slash: both "/opt/a/" and "/opt/a" give "/opt/a/Natalog".
std::string TrackerPath(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') {
        return folder + kTrackerProgram;
    }
    return folder + "/" + kTrackerProgram;
}

} // namespace

TFormSetting::TFormSetting(std::string programFolder, platform::MessageService& messages,
                           platform::Autostart& autostart, QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)), messages_(messages), autostart_(autostart) {
    setObjectName(QStringLiteral("TFormSetting"));
    setWindowTitle(QStringLiteral("Настройки"));
    MakeFixedDialog(*this, 282, 127);

    RzGroupBox1 = new QGroupBox(QStringLiteral("Отслеживать дни рождения"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    RzGroupBox1->setGeometry(8, 8, 265, 73);
    RzRadioButtonVkl = MakeRadio(QStringLiteral("Постоянно (требуется перезагрузка)"), "RzRadioButtonVkl",
                                 QRect(16, 24, 207, 15), RzGroupBox1);
    RzRadioButtonNo = MakeRadio(QStringLiteral("Не отслеживать"), "RzRadioButtonNo", QRect(16, 48, 102, 15),
                                RzGroupBox1);

    RzBitBtnZapSave = MakeButton(QStringLiteral("Сохранить"), "RzBitBtnZapSave", QStyle::SP_DialogSaveButton, 64, this);
    RzBitBtnZapClose =
        MakeButton(QStringLiteral("Закрыть"), "RzBitBtnZapClose", QStyle::SP_DialogCloseButton, 176, this);
    connect(RzBitBtnZapSave, &QPushButton::clicked, this, &TFormSetting::RzBitBtnZapSaveClick);
    connect(RzBitBtnZapClose, &QPushButton::clicked, this, &TFormSetting::RzBitBtnZapCloseClick);
}

bool TFormSetting::ReadSetting() {
    try {
        // An empty optional (missing or empty file) leaves the radios as they were. Only IoError
        // is caught here; any other exception reaches the caller.
        if (const auto setting = ReadSettingFile(contacts::SettingPath(programFolder_))) {
            // This order makes 01 01 end with "Не отслеживать", as the group behaviour would.
            SetChecked(*RzRadioButtonVkl, setting->Vkl);
            SetChecked(*RzRadioButtonNo, setting->No);
        }
        return true;
    } catch (const contacts::IoError& error) {
        // The error text is decoded from the local 8-bit encoding before it is shown.
        messages_.Error(QString::fromLocal8Bit(error.what()));
        return false;
    }
}

void TFormSetting::WriteSetting() {
    // Both states are written as they are; neither is derived from the other.
    WriteSettingFile(contacts::SettingPath(programFolder_),
                     TSetting{RzRadioButtonVkl->isChecked(), RzRadioButtonNo->isChecked()});
}

void TFormSetting::SetAutoRun(const std::string& valueName, bool remove) {
    // The outcome is not examined: the dialog shows what the file says, never the entry.
    if (remove) {
        autostart_.Remove(valueName);
    } else {
        autostart_.Add(valueName, TrackerPath(programFolder_));
    }
}

// The base handler runs first, so the dialog is shown before it is centred and defaulted.
void TFormSetting::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOverOwner(*this);
    FormShow();
}

void TFormSetting::FormShow() {
    // The default is only shown: nothing is stored until Save is clicked.
    if (!RzRadioButtonVkl->isChecked() && !RzRadioButtonNo->isChecked()) {
        RzRadioButtonNo->setChecked(true);
    }
}

void TFormSetting::RzBitBtnZapSaveClick() {
    try {
        WriteSetting();
    } catch (const contacts::IoError& error) {
        // The entry follows only a stored choice, so a failed write leaves both as they were.
        messages_.Error(QString::fromLocal8Bit(error.what()));
        return;
    }
    // The pair is exclusive and FormShow ensures one is checked, so exactly one of these branches
    // runs.
    if (RzRadioButtonVkl->isChecked()) {
        SetAutoRun(kTrackerValueName, false);
    }
    if (RzRadioButtonNo->isChecked()) {
        SetAutoRun(kTrackerValueName, true);
    }
    // Reached only after a successful write; a failed write returns above and leaves the dialog
    // open.
    accept();
}

void TFormSetting::RzBitBtnZapCloseClick() {
    // Nothing is written, and the radios keep the user's unsaved clicks until the next ReadSetting
    // finds a file.
    reject();
}

} // namespace settings
