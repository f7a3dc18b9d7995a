/*
 * Builds and wires the controls when constructed, then creates any missing book files; a failure
 * there becomes an error message, not a failed construction. Loading the list is put off until the
 * window is first shown and exposed, with a timer as a fallback, and loadPending_ makes sure it
 * runs once per showing. The editor buttons share one editor, made on first use by the factory
 * when none was set. Each store operation is wrapped so that a thrown exception becomes an error
 * message. Row numbers are turned into "Base.dat" slots through the list model.
 */
#include "MainWindow.h"

#include "ContactListModel.h"
#include "ContactListView.h"

#include "ContactEditor.h"
#include "DialogLook.h"
#include "EditorCaptions.h"
#include "ErrorText.h"
#include "FirstStart.h"
#include "ProgramFolder.h"
#include "ProgramIdentity.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

namespace mainwindow {
namespace {

// How long after a showing runPendingLoad runs anyway. This covers the case where no Expose event
// arrives after showEvent.
constexpr int kExposeWaitMs = 500;

} // namespace

MainWindow::MainWindow(std::string programFolder, platform::MessageService& messages, platform::Clock& clock,
                       QWidget* parent)
    : QWidget(parent), programFolder_(std::move(programFolder)), messages_(messages), clock_(clock) {
    // The order matters: connectControls connects the widgets that buildControls creates, and
    // would connect null pointers if it ran first.
    buildControls();
    connectControls();
    createBookFiles();
}

MainWindow::~MainWindow() = default;

void MainWindow::connectControls() {
    connect(addButton_, &QPushButton::clicked, this, &MainWindow::addClicked);
    connect(editButton_, &QPushButton::clicked, this, &MainWindow::editClicked);
    connect(viewButton_, &QPushButton::clicked, this, &MainWindow::viewClicked);
    connect(deleteButton_, &QPushButton::clicked, this, &MainWindow::deleteClicked);
    connect(reportsButton_, &QPushButton::clicked, this, &MainWindow::reportsClicked);
    connect(settingsButton_, &QPushButton::clicked, this, &MainWindow::settingsClicked);
    connect(aboutButton_, &QPushButton::clicked, this, &MainWindow::aboutClicked);
    connect(contactList_, &ContactListView::rowDoubleClicked, this, &MainWindow::viewClicked);
}

// The window does not own the editor. Once it is set, ensureEditor never calls the factory.
void MainWindow::setEditor(editor::ContactEditor* editor) {
    editor_ = editor;
}

void MainWindow::setEditorFactory(std::function<editor::ContactEditor*()> factory) {
    editorFactory_ = std::move(factory);
}

// If the factory returns null, the next click calls it again. With neither an editor nor a factory
// set, this returns nullptr and every caller then does nothing.
editor::ContactEditor* MainWindow::ensureEditor() {
    if (editor_ == nullptr && editorFactory_) {
        editor_ = editorFactory_();
    }
    return editor_;
}

// Any of these may be empty; the matching click handler checks for that and does nothing.
void MainWindow::setCommandHandlers(std::function<void()> print, std::function<void()> settings,
                                    std::function<void()> about) {
    print_ = std::move(print);
    settings_ = std::move(settings);
    about_ = std::move(about);
}

QProgressBar* MainWindow::progressBar() {
    return progressBar_;
}

bool MainWindow::hasSelection() const {
    return selectedRow() >= 0;
}

// The row goes through the model's sorted order to its item, and the item holds the slot.
std::int32_t MainWindow::selectedSlot() const {
    const int row = selectedRow();
    return row >= 0 ? listModel_->at(row).slot : -1;
}

// ---- window events

void MainWindow::createBookFiles() {
    duplicateName_ = false;
    try {
        contacts::createMissingFiles(programFolder_);
    } catch (const std::exception& error) {
        showError(error);
    }
}

void MainWindow::loadBook() {
    try {
        loadList();
    } catch (const std::exception& error) {
        showError(error);
    }
}

// Every non-spontaneous showing sets loadPending_ again, so hiding and showing the window reloads
// the list. Centring happens only on the first showing.
void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        return; // the window manager restoring a minimised window is no new showing
    }
    if (!centred_) {
        centred_ = true;
        platform::centreOnScreen(*this);
    }
    // Loading waits for the window's first paint, so the progress bar of a large book is seen.
    loadPending_ = true;
    if (QWindow* window = windowHandle()) {
        window->installEventFilter(this);
    }
    // Should the platform never report the window exposed (a minimised start), the list loads anyway.
    QTimer::singleShot(kExposeWaitMs, this, &MainWindow::runPendingLoad);
}

// The timer and the queued Expose call can both arrive. The first one clears loadPending_ and
// loads, and the second finds nothing to do.
void MainWindow::runPendingLoad() {
    if (loadPending_) {
        loadPending_ = false;
        loadBook();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // buildSearchFrame installed this filter on the search field, so every key released there runs
    // the search.
    if (watched == searchField_ && event->type() == QEvent::KeyRelease) {
        searchKeyReleased();
    }
    // Expose is also sent when the window stops being visible, so isExposed is checked to make
    // sure the load waits for a real paint.
    if (watched == windowHandle() && event->type() == QEvent::Expose && loadPending_ && windowHandle()->isExposed()) {
        // Queued: the window paints itself for this exposure first.
        QMetaObject::invokeMethod(this, &MainWindow::runPendingLoad, Qt::QueuedConnection);
    }
    // The event is never consumed here, so the search field and the window still handle it
    // themselves.
    return QWidget::eventFilter(watched, event);
}

void MainWindow::showError(const std::exception& error) {
    messages_.error(platform::errorText(error));
}

// ---- buttons

void MainWindow::openEditorOnSelected(const QString& caption) {
    if (ensureEditor() == nullptr) {
        return;
    }
    editor_->setWindowTitle(caption);
    try {
        readContact();
    } catch (const std::exception& error) {
        // Fields filled before the failure must not turn up in the next editor that opens.
        editor_->clearAndClose();
        showError(error);
        return;
    }
    // The editor opens modally only after readContact has filled it without throwing.
    editor_->exec();
}

void MainWindow::addClicked() {
    if (ensureEditor() == nullptr) {
        return;
    }
    // A new entry reads nothing from the book; only the title and the current date and time are
    // set.
    editor_->setWindowTitle(editor::addCaption());
    editor_->setDateTime(clock_.now());
    editor_->exec();
}

void MainWindow::editClicked() {
    if (!hasSelection()) {
        messages_.information(QStringLiteral("Вы не выбрали запись для редактирования!"));
        return;
    }
    openEditorOnSelected(editor::editCaption());
}

void MainWindow::viewClicked() {
    // No message here, unlike edit: a double-click on the empty part of the list also lands here
    // and should stay silent.
    if (hasSelection()) {
        openEditorOnSelected(editor::viewCaption());
    }
}

void MainWindow::deleteClicked() {
    if (!hasSelection()) {
        messages_.information(QStringLiteral("Вы не выбрали запись для удаления!"));
        return;
    }
    // Yes is the default button, so pressing Enter deletes.
    const platform::Answer answer =
        messages_.question(QStringLiteral("Удалить запись?"), QStringLiteral("Vellumar v" VELLUMAR_VERSION),
                           platform::QuestionButtons::YesNo, platform::Answer::Yes);
    if (answer != platform::Answer::Yes) {
        return;
    }
    try {
        deleteContact();
    } catch (const std::exception& error) {
        showError(error);
    }
}

void MainWindow::reportsClicked() {
    if (print_) {
        print_();
    }
}

void MainWindow::settingsClicked() {
    if (settings_) {
        settings_();
    }
}

void MainWindow::aboutClicked() {
    if (about_) {
        about_();
    }
}

// ---- list helpers

int MainWindow::selectedRow() const {
    // The view allows a single selection, so there is at most one row and the first one is it.
    const QModelIndexList rows = contactList_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void MainWindow::selectRow(int row) {
    const QModelIndex index = listModel_->index(row, 0);
    // ClearAndSelect with Rows replaces any selection with the whole row and also moves the
    // current index.
    contactList_->selectionModel()->setCurrentIndex(index,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MainWindow::selectRowWithoutScrolling(int row) {
    // Moving the current index can scroll the view. Putting the saved scroll-bar value back keeps
    // the visible rows where they were.
    QScrollBar* bar = contactList_->verticalScrollBar();
    const int position = bar->value();
    selectRow(row);
    bar->setValue(position);
}

void MainWindow::scrollToSelected() {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    // Updates are off while scrolling, so the list is painted only once, at its final position.
    contactList_->setUpdatesEnabled(false);
    contactList_->scrollRowToTop(row);
    contactList_->setUpdatesEnabled(true);
}

} // namespace mainwindow
