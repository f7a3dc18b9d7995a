/*
 * Builds the main window and the contact editor over a temporary program folder and drives them as
 * a user would, through QTest clicks and key events. create() writes Base.dat, wires the editor
 * and window to each other and starts counting the editor's Show events; show() then waits until
 * the list has loaded. The widget lookups go by object name and dereference window and editor, so
 * they need create() first. Because the editor is modal, whenEditorShown() has to be armed before
 * the click that opens it and acts from a polling timer inside the event loop.
 */
#include "WindowFixture.h"
#include "FakeMessageService.h"

#include "BookFixture.h"
#include "ProgramFolder.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Adds one to the referenced int for every Show event of the watched object. Returning false lets
// each event go on to the widget unchanged.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(int& count) : count_(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            ++count_;
        }
        return false;
    }

private:
    int& count_;
};

} // namespace

// Characters below 0x80 go through keyClick as a char. Any other character is sent as a click
// carrying it as text with Qt::Key_unknown, so Cyrillic reaches the line edit as typed text.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// The fake clock starts at a fixed moment, so anything the window derives from the current time is
// the same on every run.
WindowFixture::WindowFixture() : clock(QDateTime(QDate(2026, 12, 15), QTime(14, 30, 15))) {}

WindowFixture::~WindowFixture() {
    // The editor is destroyed before the window, the reverse of creation, because setHost gave it
    // a pointer to the window.
    editor.reset();
    window.reset();
}

void WindowFixture::start(const std::vector<contacts::ContactRecord>& records, bool withBase) {
    create(records, withBase);
    show();
}

void WindowFixture::create(const std::vector<contacts::ContactRecord>& records, bool withBase) {
    // With withBase false no Base.dat is written, so a test can start the window on a folder
    // without a base.
    if (withBase) {
        fixture::writeBase(basePath(), records);
    }
    window = std::make_unique<mainwindow::MainWindow>(dir_.path().toStdString(), messages, clock);
    editor =
        std::make_unique<editor::ContactEditor>(dir_.path().toStdString(), messages, launcher, nullptr, window.get());
    editor->setHost(window.get());
    window->setEditor(editor.get());
    // The filter is kept as a member so it lives as long as the fixture; editorShowings counts
    // each time the editor appears.
    showCounter_ = std::make_unique<ShowCounter>(editorShowings);
    editor->installEventFilter(showCounter_.get());
}

void WindowFixture::show() {
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        qWarning("main window not exposed");
    }
    // The list loads right after the first paint.
    for (int i = 0; i < 200 && window->loadPending(); ++i) {
        QTest::qWait(5);
    }
    if (window->loadPending()) {
        qWarning("the contact list did not load");
    }
}

QString WindowFixture::basePath() const {
    return dir_.filePath("Base.dat");
}

QString WindowFixture::photoPath(int slot) const {
    return QString::fromStdString(contacts::photoPath(dir_.path().toStdString(), slot));
}

QTableView* WindowFixture::list() const {
    return window->findChild<QTableView*>("RzListView1");
}

QPushButton* WindowFixture::buttonNamed(const char* name) const {
    // The main window is searched first and then the editor, so a name found in both resolves to
    // the window's button. The result is null when neither has it.
    QPushButton* button = window->findChild<QPushButton*>(name);
    if (button == nullptr) {
        button = editor->findChild<QPushButton*>(name);
    }
    return button;
}

QLineEdit* WindowFixture::search() const {
    return window->findChild<QLineEdit*>("RzEditSearsh");
}

QLineEdit* WindowFixture::editorField(const char* name) const {
    return editor->findChild<QLineEdit*>(name);
}

QStringList WindowFixture::captions() const {
    QStringList captions;
    const QAbstractItemModel* model = list()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        captions.append(model->index(row, 0).data().toString());
    }
    return captions;
}

QString WindowFixture::selectedCaption() const {
    const QModelIndexList rows = list()->selectionModel()->selectedRows();
    // Empty when nothing is selected; with several rows selected, only the first is returned.
    return rows.isEmpty() ? QString() : rows.first().data().toString();
}

QList<bool> WindowFixture::recordButtonsEnabled() const {
    QList<bool> enabled;
    // The four buttons' enabled states, always in the order listed here.
    for (const char* name : {"RzBitBtnChange", "RzBitBtnView", "RzBitBtnDel", "RzBitBtnPrint"}) {
        enabled.append(buttonNamed(name)->isEnabled());
    }
    return enabled;
}

QStringList WindowFixture::messageTexts() const {
    QStringList texts;
    for (const platform::FakeMessageService::Shown& shown : messages.shown) {
        texts.append(shown.text);
    }
    return texts;
}

void WindowFixture::whenEditorShown(std::function<void(editor::ContactEditor&)> step) {
    auto* timer = new QTimer(window.get());
    timer->setInterval(5);
    // Each 5 ms tick does nothing until the editor is visible. The timer is then stopped and
    // deleted later, not at once, because this lambda runs inside its timeout. After the step,
    // editorLeftOpen records whether the editor is still shown, and if so Close is clicked so the
    // modal loop ends.
    QObject::connect(timer, &QTimer::timeout, window.get(), [this, timer, step] {
        if (!editor->isVisible()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        step(*editor);
        editorLeftOpen = editor->isVisible();
        if (editorLeftOpen) {
            QTest::mouseClick(buttonNamed("RzBitBtnClose"), Qt::LeftButton);
        }
    });
    timer->start();
}

void WindowFixture::addThroughEditor(const QString& fio, const std::optional<picture::Picture>& photo) {
    whenEditorShown([this, fio, photo](editor::ContactEditor& form) {
        typeText(editorField("RzEditFIO"), fio);
        if (photo) {
            form.setPhoto(photo);
        }
        QTest::mouseClick(buttonNamed("RzBitBtnSave"), Qt::LeftButton);
    });
    QTest::mouseClick(buttonNamed("RzBitBtnAdd"), Qt::LeftButton);
}

void WindowFixture::selectCaption(const QString& caption) {
    // Takes the first row with that caption. A caption not in the list gives row -1, an invalid
    // index and an empty rectangle, so the click lands near the viewport's top-left corner instead
    // of failing.
    const int row = static_cast<int>(captions().indexOf(caption));
    const QRect rect = list()->visualRect(list()->model()->index(row, 0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
}
