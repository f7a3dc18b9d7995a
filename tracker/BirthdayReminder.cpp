#include "BirthdayReminder.h"

#include "BirthdayScan.h"
#include "DialogLook.h"
#include "ErrorText.h"
#include "Launcher.h"
#include "MessageService.h"
#include "MidnightTimer.h"
#include "ProgramFolder.h"
#include "ProgramIdentity.h"
#include "TrayIcon.h"
#include "WindowFont.h"

#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

#include <exception>

namespace tracker {
namespace {

constexpr int kClientWidth = 383;
constexpr int kClientHeight = 266;
constexpr int kButtonPanelHeight = 40;

QWidget* addPanel(const char* name, const QRect& geometry, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(geometry);
    panel->setFixedSize(geometry.size());
    return panel;
}

// The windows' face, large and bold.
QFont reminderFont() {
    QFont font = platform::windowFont();
    font.setPixelSize(21);
    font.setBold(true);
    return font;
}

// A plain text view lays out only the lines it shows: a long reminder costs neither the time nor the
// memory of laying out thousands of lines nobody scrolls to. It draws the same lines in the same place.
QPlainTextEdit* addReminderText(QWidget* parent) {
    auto* text = new QPlainTextEdit(parent);
    text->setObjectName(QStringLiteral("RzRichEdit1"));
    text->setGeometry(parent->rect());
    text->setFrameShape(QFrame::NoFrame);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setFont(reminderFont());
    QPalette palette = text->palette();
    palette.setColor(QPalette::Text, kTodayColour);
    text->setPalette(palette);
    QTextCharFormat typed = text->currentCharFormat();
    typed.setForeground(kTodayColour);
    text->setCurrentCharFormat(typed);
    return text;
}

QString decodedFileName(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

// Every widget keeps the object name it had in the first version of the program: the tests and
// assistive technology find the widgets by those names, so they stay while the members are named by role.
BirthdayReminder::BirthdayReminder(TrackerServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      services_(std::move(services)) {
    for (std::string* folder : {&services_.folders.data, &services_.folders.program}) {
        if (folder->empty() || folder->back() != '/') {
            *folder += '/';
        }
    }
    setObjectName(QStringLiteral("TFormShowImen"));
    setWindowTitle(QStringLiteral("Информация о днях рождения"));
    setWindowIcon(trayIcon());
    setFont(platform::windowFont());
    setFixedSize(kClientWidth, kClientHeight);
    messages_ = services_.createMessages(this);
    buildPanels();
    buildTray();
    midnightTimer_ = new MidnightTimer(*services_.clock, this);
    midnightTimer_->setObjectName(QStringLiteral("RxClock1"));
    connect(midnightTimer_, &MidnightTimer::newDay, this, &BirthdayReminder::onNewDay);
    platform::centreOnScreen(*this);
    armStartDelay();
}

BirthdayReminder::~BirthdayReminder() {
    trayIcon_->hide();
    midnightTimer_->setEnabled(false);
}

void BirthdayReminder::buildPanels() {
    QWidget* body = addPanel("RzPanel1", rect(), this);
    const int textHeight = kClientHeight - kButtonPanelHeight;
    QWidget* buttonBar = addPanel("RzPanel2", QRect(0, textHeight, kClientWidth, kButtonPanelHeight), body);
    QWidget* textPanel = addPanel("RzPanel3", QRect(0, 0, kClientWidth, textHeight), body);
    reminderText_ = addReminderText(textPanel);
    closeButton_ =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Закрыть"), buttonBar);
    closeButton_->setObjectName(QStringLiteral("RzBitBtnZapClose"));
    closeButton_->setGeometry(280, 8, 97, 25);
    connect(closeButton_, &QPushButton::clicked, this, &BirthdayReminder::closeReminder);
}

// No handler on the icon itself: a left click or double click does nothing, only the menu acts.
void BirthdayReminder::buildTray() {
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("RxPopupMenu1"));
    QAction* vellumar = trayMenu_->addAction(QStringLiteral("Запустить Vellumar..."));
    vellumar->setObjectName(QStringLiteral("Vellumar1"));
    trayMenu_->addSeparator()->setObjectName(QStringLiteral("N1"));
    QAction* stop = trayMenu_->addAction(QStringLiteral("Прекратить наблюдение..."));
    stop->setObjectName(QStringLiteral("N2"));
    connect(vellumar, &QAction::triggered, this, &BirthdayReminder::startAddressBook);
    connect(stop, &QAction::triggered, this, &BirthdayReminder::askToStop);

    trayIcon_ = new QSystemTrayIcon(trayIcon(), this);
    trayIcon_->setObjectName(QStringLiteral("RxTrayIcon1"));
    trayIcon_->setToolTip(QStringLiteral("Vellumar v" VELLUMAR_VERSION));
    trayIcon_->setContextMenu(trayMenu_);
}

void BirthdayReminder::armStartDelay() {
    startDelay_ = new QTimer(this);
    startDelay_->setObjectName(QStringLiteral("Timer1"));
    startDelay_->setInterval(kStartDelayMs);
    connect(startDelay_, &QTimer::timeout, this, &BirthdayReminder::startWatching);
    startDelay_->start();
}

// A failed scan reports its error and tries again 10 seconds after the box is closed; the timer
// stands still while the box is open, so an unread box is never joined by a second one.
void BirthdayReminder::startWatching() {
    startDelay_->stop();
    trayIcon_->show();
    midnightTimer_->setEnabled(true);
    try {
        scanBirthdays(*reminderText_, services_.folders.data, *services_.clock);
    } catch (const std::exception& error) {
        messages_->error(platform::errorText(error));
        startDelay_->start();
        return;
    }
    if (lineCount(*reminderText_) > 0) {
        showReminder();
    }
}

// A failed nightly scan stays silent; the midnight timer stays on for the next night.
void BirthdayReminder::onNewDay() {
    if (runScan() && lineCount(*reminderText_) > 0) {
        showReminder();
    }
}

bool BirthdayReminder::runScan() {
    try {
        scanBirthdays(*reminderText_, services_.folders.data, *services_.clock);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void BirthdayReminder::showReminder() {
    show();
    raise();
}

void BirthdayReminder::closeReminder() {
    hide();
}

// Without a tray the reminder window is all of the tracker the user can reach, so a second start
// brings it back; with a tray the icon is the way back and the second start has no visible effect.
// A reminder with nothing to say (no birthdays, or the first scan still to come) stays hidden.
void BirthdayReminder::bringBack() {
    const bool trayShown =
        services_.trayAvailable ? services_.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    if (!trayShown && lineCount(*reminderText_) > 0) {
        showReminder();
    }
}

// Started directly, never through a shell, and only from the tracker's own folder.
void BirthdayReminder::startAddressBook() {
    const std::string path = services_.folders.program + "Vellumar";
    if (!contacts::fileExists(path)) {
        messages_->information(QStringLiteral("Файл программы Vellumar v" VELLUMAR_VERSION " не найден!"));
        return;
    }
    services_.launcher->startProgram(decodedFileName(path));
}

void BirthdayReminder::askToStop() {
    const platform::Answer answer =
        messages_->question(QStringLiteral("Прекратить наблюдение?"), QStringLiteral("Natalog v" NATALOG_SHORT_VERSION),
                            platform::QuestionButtons::YesNo, platform::Answer::Yes);
    if (answer == platform::Answer::Yes) {
        emit stopRequested();
        return;
    }
    hide();
}

} // namespace tracker
