/*
 * Builds the reminder window, created hidden, and runs the tracker's background work. The
 * constructor makes sure the folder path ends in '/', builds the panels and tray menu, creates the
 * daily alarm, centres the window and starts the start-up timer. When that timer fires, it shows
 * the tray icon, switches the alarm on and scans birthdays into the text area. The window appears
 * only when the scan leaves lines to read. The nightly alarm rescans the same way but drops
 * failures silently. The tray menu launches Vellumar from the program folder or, once the user
 * confirms, emits StopRequested.
 */
#include "TFormShowImen.h"

#include "BirthdayScan.h"
#include "DailyAlarm.h"
#include "Launcher.h"
#include "MessageService.h"
#include "ProgramFolder.h"
#include "TrackerIcon.h"
#include "WindowFont.h"

#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QTimer>

#include <exception>

namespace tracker {
namespace {

// The client area is 383 x 266. The bottom 40 pixels hold the button strip, which leaves 226 for
// the text.
constexpr int kClientWidth = 383;
constexpr int kClientHeight = 266;
constexpr int kButtonPanelHeight = 40;

// The fixed size as well as the geometry keeps each panel exactly at the rectangle it is given.
QWidget* Panel(const char* name, const QRect& geometry, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(geometry);
    panel->setFixedSize(geometry.size());
    return panel;
}

// The windows' face, large and bold.
QFont ReminderFont() {
    QFont font = platform::WindowFont();
    font.setPixelSize(21);
    font.setBold(true);
    return font;
}

// The editor fills its parent with no frame or scroll bars and wraps at its width, so text past
// the visible area cannot be scrolled to. The colour goes into both the palette and the current
// format.
QTextEdit* ReminderText(QWidget* parent) {
    auto* text = new QTextEdit(parent);
    text->setObjectName(QStringLiteral("RzRichEdit1"));
    text->setGeometry(parent->rect());
    text->setFrameShape(QFrame::NoFrame);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setLineWrapMode(QTextEdit::WidgetWidth);
    text->setFont(ReminderFont());
    QPalette palette = text->palette();
    palette.setColor(QPalette::Text, kTodayColour);
    text->setPalette(palette);
    text->setTextColor(kTodayColour);
    return text;
}

// decodeName turns the byte path into a QString using the local file-name encoding.
QString FileName(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

TFormShowImen::TFormShowImen(TrackerServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      services_(std::move(services)) {
    // A trailing '/' lets later paths be built by plain concatenation, as Vellumar1Click does. For
    // example "/opt/natalog" becomes "/opt/natalog/", and an empty folder becomes "/".
    if (services_.folder.empty() || services_.folder.back() != '/') {
        services_.folder += '/';
    }
    setObjectName(QStringLiteral("TFormShowImen"));
    setWindowTitle(QStringLiteral("Информация о днях рождения"));
    setWindowIcon(TrackerIcon());
    setFont(platform::WindowFont());
    setFixedSize(kClientWidth, kClientHeight);
    // The factory gets this window as the owner of its boxes.
    messages_ = services_.createMessages(this);
    BuildPanels();
    BuildTray();
    RxClock1 = new DailyAlarm(*services_.clock, this);
    RxClock1->setObjectName(QStringLiteral("RxClock1"));
    connect(RxClock1, &DailyAlarm::Alarm, this, &TFormShowImen::RxClock1Alarm);
    // Centring reads rect(), so it depends on setFixedSize having run first.
    CentreOnScreen();
    // Runs last because Timer1Timer dereferences RxClock1, RzRichEdit1 and RxTrayIcon1, which must
    // all exist by then.
    FormCreate();
}

// The icon is hidden and the alarm stopped before QObject deletes the children.
TFormShowImen::~TFormShowImen() {
    RxTrayIcon1->hide();
    RxClock1->SetEnabled(false);
}

void TFormShowImen::BuildPanels() {
    // panel1 covers the client area. Its children panel2 (the button strip) and panel3 (the text)
    // split it at y = 226.
    QWidget* panel1 = Panel("RzPanel1", rect(), this);
    const int textHeight = kClientHeight - kButtonPanelHeight;
    QWidget* panel2 = Panel("RzPanel2", QRect(0, textHeight, kClientWidth, kButtonPanelHeight), panel1);
    QWidget* panel3 = Panel("RzPanel3", QRect(0, 0, kClientWidth, textHeight), panel1);
    RzRichEdit1 = ReminderText(panel3);
    RzBitBtnZapClose =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Закрыть"), panel2);
    RzBitBtnZapClose->setObjectName(QStringLiteral("RzBitBtnZapClose"));
    // The button's right edge sits at 377, 6 pixels inside the 383-pixel strip.
    RzBitBtnZapClose->setGeometry(280, 8, 97, 25);
    connect(RzBitBtnZapClose, &QPushButton::clicked, this, &TFormShowImen::RzBitBtnZapCloseClick);
}

// No handler on the icon itself: a left click or double click does nothing, only the menu acts.
void TFormShowImen::BuildTray() {
    RxPopupMenu1 = new QMenu(this);
    RxPopupMenu1->setObjectName(QStringLiteral("RxPopupMenu1"));
    QAction* vellumar = RxPopupMenu1->addAction(QStringLiteral("Запустить Vellumar..."));
    vellumar->setObjectName(QStringLiteral("Vellumar1"));
    RxPopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    QAction* stop = RxPopupMenu1->addAction(QStringLiteral("Прекратить наблюдение..."));
    stop->setObjectName(QStringLiteral("N2"));
    connect(vellumar, &QAction::triggered, this, &TFormShowImen::Vellumar1Click);
    connect(stop, &QAction::triggered, this, &TFormShowImen::N2Click);

    RxTrayIcon1 = new QSystemTrayIcon(TrackerIcon(), this);
    RxTrayIcon1->setObjectName(QStringLiteral("RxTrayIcon1"));
    RxTrayIcon1->setToolTip(QStringLiteral("Vellumar v4.0"));
    RxTrayIcon1->setContextMenu(RxPopupMenu1);
}

void TFormShowImen::CentreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect area = rect();
        // The window is centred on the available geometry of the primary screen. With no primary
        // screen, it keeps its default position.
        area.moveCenter(screen->availableGeometry().center());
        move(area.topLeft());
    }
}

void TFormShowImen::FormCreate() {
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kStartDelayMs);
    connect(Timer1, &QTimer::timeout, this, &TFormShowImen::Timer1Timer);
    Timer1->start();
}

// A failed scan reports its error and tries again 10 seconds after the box is closed; the timer
// stands still while the box is open, so an unread box is never joined by a second one.
void TFormShowImen::Timer1Timer() {
    // The timer is stopped first, so it stays quiet during the scan and any error box. Restarting
    // it after a failure waits another kStartDelayMs.
    Timer1->stop();
    RxTrayIcon1->show();
    // The alarm is switched on before the scan, so nightly scans go on even if this first one
    // fails.
    RxClock1->SetEnabled(true);
    try {
        ScanBirthdays(*RzRichEdit1, services_.folder, *services_.clock);
    } catch (const std::exception& error) {
        messages_->Error(QString::fromLocal8Bit(error.what()));
        Timer1->start();
        return;
    }
    if (LineCount(*RzRichEdit1) > 0) {
        ShowReminder();
    }
}

// A failed nightly scan stays silent; the alarm stays on for the next night.
void TFormShowImen::RxClock1Alarm() {
    if (RunScan() && LineCount(*RzRichEdit1) > 0) {
        ShowReminder();
    }
}

// Any std::exception becomes false; callers learn only success or failure.
bool TFormShowImen::RunScan() {
    try {
        ScanBirthdays(*RzRichEdit1, services_.folder, *services_.clock);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TFormShowImen::ShowReminder() {
    show();
    raise();
}

// Only hides the window; the tray icon and the alarm keep running.
void TFormShowImen::RzBitBtnZapCloseClick() {
    hide();
}

// Started directly, never through a shell, and only from the tracker's own folder.
void TFormShowImen::Vellumar1Click() {
    const std::string path = services_.folder + "Vellumar";
    if (!contacts::FileExists(path)) {
        messages_->Information(QStringLiteral("Файл программы Vellumar v4.0 не найден!"));
        return;
    }
    services_.launcher->StartProgram(FileName(path));
}

void TFormShowImen::N2Click() {
    const platform::Answer answer =
        messages_->Question(QStringLiteral("Прекратить наблюдение?"), QStringLiteral("Natalog v2.0"),
                            platform::QuestionButtons::YesNo, platform::Answer::Yes);
    // "No" also hides the window.
    if (answer == platform::Answer::Yes) {
        emit StopRequested();
        return;
    }
    hide();
}

} // namespace tracker
