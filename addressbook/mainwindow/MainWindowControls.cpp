/*
 * Lays out the fixed-size main window by absolute geometry. A content panel fills the window and
 * holds the search frame, the list frame with its model and view, two button frames and a progress
 * bar that stays hidden until needed. buildControls runs these builders in an order that later
 * steps depend on: the list must exist before its menu, and every widget before the tab order. The
 * record buttons start disabled, and setRecordButtonsEnabled is the one place that switches them.
 * Shared style sheets, palettes and hover attributes give the controls a flat look.
 */
#include "ButtonPictures.h"
#include "ContactListModel.h"
#include "ContactListView.h"
#include "MainWindow.h"
#include "ProgramIdentity.h"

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

// Every command button uses this height.
constexpr int kButtonHeight = 25;

// The same grey (#f0f0f0) is used for the borders of the search field and the list and for the
// progress bar's background, so they blend into the window face.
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

// The object name lets the button be found with findChild. WA_Hover is needed, or the style
// sheet's :hover rule never applies.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, ButtonPicture picture,
                        QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setIcon(pictureFor(picture));
    button->setIconSize(QSize(16, 16));
    button->setFont(platform::windowFont()); // a style sheet on the frame would otherwise drop the inherited font
    button->setGeometry(geometry);
    button->setAttribute(Qt::WA_Hover);
    return button;
}

QGroupBox* makeFrame(QWidget* parent, const QString& caption, QRect geometry) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setGeometry(geometry);
    return frame;
}

} // namespace

// Every widget keeps the object name it had in the first version of the program: the tests and
// assistive technology find the widgets by those names, so they stay while the members are named by role.
void MainWindow::buildControls() {
    // Each widget gets its object name right after it is created.
    setObjectName("TFormGl");
    setWindowTitle(QStringLiteral("Vellumar v" VELLUMAR_VERSION));
    setWindowIcon(windowPicture());
    // There is no maximise button, and setFixedSize below stops resizing, so the absolute
    // geometries always fit.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(405, 367);
    setFont(platform::windowFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBtnFace);
    palette.setColor(QPalette::Button, kBtnFace);
    setPalette(palette);
    // Without this, the Window colour set in the palette above would not be painted behind the
    // child widgets.
    setAutoFillBackground(true);

    // The content panel is exactly the window's size, and every frame and the progress bar are its
    // children.
    contentPanel_ = new QFrame(this);
    contentPanel_->setObjectName("RzPanel1");
    contentPanel_->setFrameShape(QFrame::NoFrame);
    contentPanel_->setGeometry(0, 0, 405, 367);
    contentPanel_->setFixedSize(405, 367);

    // The order matters: buildRecordButtons disables buttons that must already exist,
    // buildListMenu uses contactList_ from buildListFrame, and the tab order needs all nine
    // widgets.
    buildSearchFrame();
    buildListFrame();
    buildRecordButtons();
    buildProgramButtons();
    buildProgressBar();
    buildListMenu();
    setControlTabOrder();
    searchField_->setFocus();
}

QGroupBox* MainWindow::buildSearchFrame() {
    QGroupBox* frame = makeFrame(contentPanel_, QStringLiteral("Поиск записи"), QRect(8, 8, 273, 49));
    searchField_ = new QLineEdit(frame);
    searchField_->setObjectName("RzEditSearsh");
    searchField_->setGeometry(8, 16, 257, 21);
    // Input is capped at 150 characters and limited to what the validator accepts.
    searchField_->setMaxLength(150);
    searchField_->setValidator(new editor::Cp1251Validator(searchField_));
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #f0f0f0; background: white; }"));
    // Key releases in the field reach MainWindow::eventFilter, which runs searchKeyReleased.
    searchField_->installEventFilter(this);
    return frame;
}

QGroupBox* MainWindow::buildListFrame() {
    QGroupBox* frame = makeFrame(contentPanel_, QStringLiteral("Список записей"), QRect(8, 64, 273, 281));
    // The model's parent is the window, not the view, so the window owns it.
    listModel_ = new ContactListModel(this);
    contactList_ = new ContactListView(frame);
    contactList_->setObjectName("RzListView1");
    contactList_->setGeometry(8, 16, 258, 257);
    contactList_->setModel(listModel_);
    contactList_->setFont(platform::windowFont());
    // Columns are sized only after setModel and setFont, which are the preconditions setUpColumns
    // needs.
    contactList_->setUpColumns();
    QPalette palette = contactList_->palette();
    // All three colour groups are set, so the list stays white with black text whether it is
    // focused, unfocused or disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::WindowText, Qt::black);
    }
    contactList_->setPalette(palette);
    // A flat frame in the face colour that turns to the tooltip colour under the mouse.
    contactList_->setAttribute(Qt::WA_Hover);
    contactList_->setStyleSheet(QStringLiteral("QTableView { border: 1px solid #f0f0f0; gridline-color: #d8d8d8; }"
                                               "QTableView:hover { border-color: #ffffe1; }"));
    return frame;
}

QGroupBox* MainWindow::buildRecordButtons() {
    QGroupBox* frame = makeFrame(contentPanel_, QString(), QRect(286, 9, 113, 216));
    // The style sheet is applied per frame, so only the buttons inside these two frames are
    // styled.
    frame->setStyleSheet(QString::fromLatin1(kButtonStyle));
    addButton_ = makeButton(frame, "RzBitBtnAdd", QStringLiteral("Добавить"), ButtonPicture::Add,
                            QRect(8, 16, 97, kButtonHeight));
    editButton_ = makeButton(frame, "RzBitBtnChange", QStringLiteral("Изменить"), ButtonPicture::Change,
                             QRect(8, 56, 97, kButtonHeight));
    viewButton_ = makeButton(frame, "RzBitBtnView", QStringLiteral("Посмотреть"), ButtonPicture::View,
                             QRect(8, 96, 99, kButtonHeight));
    deleteButton_ = makeButton(frame, "RzBitBtnDel", QStringLiteral("Удалить"), ButtonPicture::Delete,
                               QRect(8, 136, 99, kButtonHeight));
    reportsButton_ = makeButton(frame, "RzBitBtnPrint", QStringLiteral("Отчёты"), ButtonPicture::Print,
                                QRect(8, 176, 99, kButtonHeight));
    // Edit, view, delete and reports stay off until a load finds contacts. Add is never disabled.
    setRecordButtonsEnabled(false);
    return frame;
}

QGroupBox* MainWindow::buildProgramButtons() {
    QGroupBox* frame = makeFrame(contentPanel_, QString(), QRect(286, 240, 113, 105));
    frame->setStyleSheet(QString::fromLatin1(kButtonStyle));
    settingsButton_ = makeButton(frame, "RzBitBtnSet", QStringLiteral("Настройки"), ButtonPicture::Settings,
                                 QRect(8, 21, 99, kButtonHeight));
    aboutButton_ = makeButton(frame, "RzBitBtnAbaut", QStringLiteral("О программе"), ButtonPicture::About,
                              QRect(8, 61, 99, kButtonHeight));
    // The picture sits 1 pixel from the edge with 2 pixels before the caption.
    aboutButton_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 1px; }"));
    return frame;
}

void MainWindow::buildProgressBar() {
    progressBar_ = new QProgressBar(contentPanel_);
    progressBar_->setObjectName("RzProgressBar1");
    // The bar fills the bottom 13-pixel strip of the 367-pixel-high window, from y=354 to y=367.
    progressBar_->setGeometry(0, 354, 405, 13);
    progressBar_->setRange(0, 100);
    progressBar_->setTextVisible(true);
    // With the 0–100 range, "%p%" shows the current percentage, for example "42%".
    progressBar_->setFormat(QStringLiteral("%p%"));
    progressBar_->setAlignment(Qt::AlignCenter);
    progressBar_->setStyleSheet(
        QStringLiteral("QProgressBar { border: 0; background: #f0f0f0; font-size: 8pt; text-align: center; }"
                       "QProgressBar::chunk { background: #3d8ee6; }"));
    progressBar_->hide();
}

void MainWindow::setControlTabOrder() {
    // The loop chains each pair of neighbours, so nine widgets need eight setTabOrder calls, from
    // the search field down to the about button.
    QWidget* order[] = {searchField_,  contactList_,   addButton_,      editButton_, viewButton_,
                        deleteButton_, reportsButton_, settingsButton_, aboutButton_};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }
}

void MainWindow::setRecordButtonsEnabled(bool enabled) {
    // Add, settings and about are left out here, so they stay enabled at all times.
    for (QPushButton* button : {editButton_, viewButton_, deleteButton_, reportsButton_}) {
        button->setEnabled(enabled);
    }
}

} // namespace mainwindow
