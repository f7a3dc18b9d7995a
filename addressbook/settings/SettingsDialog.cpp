#include "SettingsDialog.h"

#include "DialogLook.h"
#include "ErrorText.h"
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

constexpr char kTrackerValueName[] = "Natalog.exe";
constexpr char kTrackerProgram[] = "Natalog";

QRadioButton* makeRadio(const QString& text, const char* name, const QRect& place, QWidget* parent) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setGeometry(place);
    return radio;
}

QPushButton* makeButton(const QString& text, const char* name, QStyle::StandardPixmap glyph, int left,
                        QDialog* parent) {
    auto* button = new QPushButton(parent->style()->standardIcon(glyph), text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 96, 97, 25);
    button->setAutoDefault(false);
    return button;
}

// Auto-exclusive radio buttons refuse to uncheck the checked one; the record may ask for neither.
void setChecked(QRadioButton& radio, bool checked) {
    if (checked) {
        radio.setChecked(true);
        return;
    }
    radio.setAutoExclusive(false);
    radio.setChecked(false);
    radio.setAutoExclusive(true);
}

std::string trackerPath(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') {
        return folder + kTrackerProgram;
    }
    return folder + "/" + kTrackerProgram;
}

} // namespace

// Every widget keeps the object name it had in the first version of the program: the tests and
// assistive technology find the widgets by those names, so they stay while the members are named by role.
SettingsDialog::SettingsDialog(contacts::Folders folders, platform::MessageService& messages,
                               platform::Autostart& autostart, QWidget* parent)
    : QDialog(parent), folders_(std::move(folders)), messages_(messages), autostart_(autostart) {
    setObjectName(QStringLiteral("TFormSetting"));
    setWindowTitle(QStringLiteral("Настройки"));
    platform::makeFixedDialog(*this, 282, 127);

    choiceBox_ = new QGroupBox(QStringLiteral("Отслеживать дни рождения"), this);
    choiceBox_->setObjectName(QStringLiteral("RzGroupBox1"));
    choiceBox_->setGeometry(8, 8, 265, 73);
    trackButton_ = makeRadio(QStringLiteral("Постоянно (требуется перезагрузка)"), "RzRadioButtonVkl",
                             QRect(16, 24, 207, 15), choiceBox_);
    dontTrackButton_ =
        makeRadio(QStringLiteral("Не отслеживать"), "RzRadioButtonNo", QRect(16, 48, 102, 15), choiceBox_);

    saveButton_ = makeButton(QStringLiteral("Сохранить"), "RzBitBtnZapSave", QStyle::SP_DialogSaveButton, 64, this);
    closeButton_ = makeButton(QStringLiteral("Закрыть"), "RzBitBtnZapClose", QStyle::SP_DialogCloseButton, 176, this);
    connect(saveButton_, &QPushButton::clicked, this, &SettingsDialog::saveClicked);
    connect(closeButton_, &QPushButton::clicked, this, &SettingsDialog::closeClicked);
}

bool SettingsDialog::readSetting() {
    try {
        if (const auto setting = readSettingFile(contacts::settingPath(folders_.data))) {
            // This order makes 01 01 end with "Не отслеживать", as the group behaviour would.
            setChecked(*trackButton_, setting->Vkl);
            setChecked(*dontTrackButton_, setting->No);
        }
        return true;
    } catch (const contacts::IoError& error) {
        messages_.error(platform::errorText(error));
        return false;
    }
}

void SettingsDialog::writeSetting() {
    writeSettingFile(contacts::settingPath(folders_.data),
                     SettingRecord{trackButton_->isChecked(), dontTrackButton_->isChecked()});
}

void SettingsDialog::setAutoRun(const std::string& valueName, bool remove) {
    // The outcome is not examined: the dialog shows what the file says, never the entry.
    if (remove) {
        autostart_.remove(valueName);
    } else {
        autostart_.add(valueName, trackerPath(folders_.program));
    }
}

void SettingsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    platform::centreOverOwner(*this);
    checkDefaultChoice();
}

void SettingsDialog::checkDefaultChoice() {
    if (!trackButton_->isChecked() && !dontTrackButton_->isChecked()) {
        dontTrackButton_->setChecked(true);
    }
}

void SettingsDialog::saveClicked() {
    try {
        writeSetting();
    } catch (const contacts::IoError& error) {
        // The entry follows only a stored choice, so a failed write leaves both as they were.
        messages_.error(platform::errorText(error));
        return;
    }
    if (trackButton_->isChecked()) {
        setAutoRun(kTrackerValueName, false);
    }
    if (dontTrackButton_->isChecked()) {
        setAutoRun(kTrackerValueName, true);
    }
    accept();
}

void SettingsDialog::closeClicked() {
    reject();
}

} // namespace settings
