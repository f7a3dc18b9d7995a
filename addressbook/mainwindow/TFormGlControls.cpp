/*
 * Builds the widgets of the fixed 405 by 367 main window: a panel filling it that holds the search
 * frame, the list frame with its model, two frames of flat buttons, and a progress bar hidden
 * until a list load. Each builder parents its frame to the panel, and the tab order is linked once
 * all nine focusable widgets exist. SetRecordButtonsEnabled switches the four record buttons other
 * than Add together.
 */
#include "ButtonPictures.h"
#include "ContactListModel.h"
#include "ContactListView.h"
#include "TFormGl.h"

#include "WindowFont.h"

#include "FieldGuards.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace mainwindow {
namespace {

// Shared by all seven buttons; the record buttons start 40 pixels apart, which leaves 15-pixel
// gaps between them.
constexpr int kButtonHeight = 25;

// 240 is 0xf0, the same grey as the #f0f0f0 borders of the search edit and the list, so those
// borders blend into the window face.
const QColor kBtnFace(240, 240, 240);

// Flat buttons that light up under the mouse. Set on the button frames only, so the style does not
// reach the entry editor, which is a child window of this one.
const char* const kButtonStyle = R"(
QPushButton { border: 1px solid #adadad; border-radius: 2px; background: #e1e1e1; padding: 0 4px; }
QPushButton:hover { background: #e5f1fb; border-color: #0078d7; }
QPushButton:pressed { background: #cce4f7; border-color: #005499; }
QPushButton:focus { border-color: #0078d7; }
QPushButton:disabled { color: #a0a0a0; background: #ececec; border-color: #cccccc; }
)";

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, ButtonPicture picture,
                        QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setIcon(PictureFor(picture));
    button->setIconSize(QSize(16, 16));
    button->setFont(platform::WindowFont()); // a style sheet on the frame would otherwise drop the inherited font
    button->setGeometry(geometry);
    // Hover events are requested so that the :hover rule of kButtonStyle can take effect.
    button->setAttribute(Qt::WA_Hover);
    return button;
}

QGroupBox* MakeFrame(QWidget* parent, const QString& caption, QRect geometry) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setGeometry(geometry);
    return frame;
}

} // namespace

void TFormGl::BuildControls() {
    setObjectName("TFormGl");
    setWindowTitle(QStringLiteral("Vellumar v4.0"));
    setWindowIcon(WindowPicture());
    // No maximise button is offered, and with the fixed size the window cannot be resized.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(405, 367);
    setFont(platform::WindowFont());
    // Only the Window and Button colours change; autofill makes the widget paint the Window colour
    // itself.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBtnFace);
    palette.setColor(QPalette::Button, kBtnFace);
    setPalette(palette);
    setAutoFillBackground(true);

    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName("RzPanel1");
    RzPanel1->setFrameShape(QFrame::NoFrame);
    RzPanel1->setGeometry(0, 0, 405, 367);
    RzPanel1->setFixedSize(405, 367);

    BuildSearchFrame();
    BuildListFrame();
    BuildRecordButtons();
    BuildProgramButtons();
    BuildProgressBar();
    SetTabOrder();
    RzEditSearsh->setFocus();
}

QGroupBox* TFormGl::BuildSearchFrame() {
    QGroupBox* frame = MakeFrame(RzPanel1, QStringLiteral("Поиск записи"), QRect(8, 8, 273, 49));
    RzEditSearsh = new QLineEdit(frame);
    RzEditSearsh->setObjectName("RzEditSearsh");
    RzEditSearsh->setGeometry(8, 16, 257, 21);
    // The edit takes at most 150 characters; the validator is parented to the edit and is
    // destroyed with it.
    RzEditSearsh->setMaxLength(150);
    RzEditSearsh->setValidator(new editor::Cp1251Validator(RzEditSearsh));
    RzEditSearsh->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #f0f0f0; background: white; }"));
    // The window's eventFilter sees the edit's events before the edit does.
    RzEditSearsh->installEventFilter(this);
    return frame;
}

QGroupBox* TFormGl::BuildListFrame() {
    QGroupBox* frame = MakeFrame(RzPanel1, QStringLiteral("Список записей"), QRect(8, 64, 273, 281));
    // The model is owned by the window, not by the view or its frame.
    model_ = new ContactListModel(this);
    RzListView1 = new ContactListView(frame);
    RzListView1->setObjectName("RzListView1");
    RzListView1->setGeometry(8, 16, 258, 257);
    RzListView1->setModel(model_);
    RzListView1->setFont(platform::WindowFont());
    RzListView1->SetUpColumns();
    QPalette palette = RzListView1->palette();
    // Setting the same colours in all three groups keeps the list white with black text when the
    // window is inactive or disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::WindowText, Qt::black);
    }
    RzListView1->setPalette(palette);
    // A flat frame in the face colour that turns to the tooltip colour under the mouse.
    RzListView1->setAttribute(Qt::WA_Hover);
    RzListView1->setStyleSheet(QStringLiteral("QTableView { border: 1px solid #f0f0f0; gridline-color: #d8d8d8; }"
                                              "QTableView:hover { border-color: #ffffe1; }"));
    return frame;
}

QGroupBox* TFormGl::BuildRecordButtons() {
    QGroupBox* frame = MakeFrame(RzPanel1, QString(), QRect(286, 9, 113, 216));
    frame->setStyleSheet(QString::fromLatin1(kButtonStyle));
    RzBitBtnAdd = MakeButton(frame, "RzBitBtnAdd", QStringLiteral("Добавить"), ButtonPicture::Add,
                             QRect(8, 16, 97, kButtonHeight));
    RzBitBtnChange = MakeButton(frame, "RzBitBtnChange", QStringLiteral("Изменить"), ButtonPicture::Change,
                                QRect(8, 56, 97, kButtonHeight));
    RzBitBtnView = MakeButton(frame, "RzBitBtnView", QStringLiteral("Посмотреть"), ButtonPicture::View,
                              QRect(8, 96, 99, kButtonHeight));
    RzBitBtnDel = MakeButton(frame, "RzBitBtnDel", QStringLiteral("Удалить"), ButtonPicture::Delete,
                             QRect(8, 136, 99, kButtonHeight));
    RzBitBtnPrint = MakeButton(frame, "RzBitBtnPrint", QStringLiteral("Отчёты"), ButtonPicture::Print,
                               QRect(8, 176, 99, kButtonHeight));
    // The list is still empty at creation, so the record buttons other than Add start disabled;
    // the store code enables them once rows exist.
    SetRecordButtonsEnabled(false);
    return frame;
}

QGroupBox* TFormGl::BuildProgramButtons() {
    // These two buttons are outside SetRecordButtonsEnabled, so they stay usable with an empty
    // list.
    QGroupBox* frame = MakeFrame(RzPanel1, QString(), QRect(286, 240, 113, 105));
    frame->setStyleSheet(QString::fromLatin1(kButtonStyle));
    RzBitBtnSet = MakeButton(frame, "RzBitBtnSet", QStringLiteral("Настройки"), ButtonPicture::Settings,
                             QRect(8, 21, 99, kButtonHeight));
    RzBitBtnAbaut = MakeButton(frame, "RzBitBtnAbaut", QStringLiteral("О программе"), ButtonPicture::About,
                               QRect(8, 61, 99, kButtonHeight));
    // The picture sits 1 pixel from the edge with 2 pixels before the caption.
    RzBitBtnAbaut->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 1px; }"));
    return frame;
}

void TFormGl::BuildProgressBar() {
    RzProgressBar1 = new QProgressBar(RzPanel1);
    RzProgressBar1->setObjectName("RzProgressBar1");
    // At y 354 and 13 pixels high, the bar ends exactly at the panel's bottom edge (367), below
    // the list frame, which ends at 345.
    RzProgressBar1->setGeometry(0, 354, 405, 13);
    // The 0 to 100 range matches the percent values fed to the bar, which the %p% format shows as
    // text.
    RzProgressBar1->setRange(0, 100);
    RzProgressBar1->setTextVisible(true);
    RzProgressBar1->setFormat(QStringLiteral("%p%"));
    RzProgressBar1->setAlignment(Qt::AlignCenter);
    RzProgressBar1->setStyleSheet(
        QStringLiteral("QProgressBar { border: 0; background: #f0f0f0; font-size: 8pt; text-align: center; }"
                       "QProgressBar::chunk { background: #3d8ee6; }"));
    RzProgressBar1->hide();
}

// The loop chains consecutive pairs, so nine widgets give eight setTabOrder calls.
void TFormGl::SetTabOrder() {
    QWidget* order[] = {RzEditSearsh, RzListView1,   RzBitBtnAdd, RzBitBtnChange, RzBitBtnView,
                        RzBitBtnDel,  RzBitBtnPrint, RzBitBtnSet, RzBitBtnAbaut};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

// Add is left out, so an empty list can still receive a new contact.
void TFormGl::SetRecordButtonsEnabled(bool enabled) {
    for (QPushButton* button : {RzBitBtnChange, RzBitBtnView, RzBitBtnDel, RzBitBtnPrint}) {
        button->setEnabled(enabled);
    }
}

} // namespace mainwindow
