/*
 * Main window with the contact list, search field and record buttons. Construction builds the
 * controls, connects them, then creates any missing data files. Each non-spontaneous showing
 * centres the window once and defers loading the list until the window is first exposed or 500 ms
 * pass, whichever comes first. The editor is made on first use through a factory. Print, settings
 * and about go to handlers set from outside. Failures from the data steps end as error messages
 * rather than leaving the handlers.
 */
#include "TFormGl.h"

#include "ContactListModel.h"
#include "ContactListView.h"

#include "EditorCaptions.h"
#include "FirstStart.h"
#include "ProgramFolder.h"
#include "TFormNew.h"

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

namespace mainwindow {
namespace {

constexpr int kExposeWaitMs = 500;

} // namespace

TFormGl::TFormGl(std::string programFolder, platform::MessageService& messages, platform::Clock& clock, QWidget* parent)
    : QWidget(parent), programFolder_(std::move(programFolder)), messages_(messages), clock_(clock) {
    // The controls must exist before they are connected, and the file check runs last.
    BuildControls();
    ConnectControls();
    FormCreate();
}

TFormGl::~TFormGl() = default;

void TFormGl::ConnectControls() {
    connect(RzBitBtnAdd, &QPushButton::clicked, this, &TFormGl::RzBitBtnAddClick);
    connect(RzBitBtnChange, &QPushButton::clicked, this, &TFormGl::RzBitBtnChangeClick);
    connect(RzBitBtnView, &QPushButton::clicked, this, &TFormGl::RzBitBtnViewClick);
    connect(RzBitBtnDel, &QPushButton::clicked, this, &TFormGl::RzBitBtnDelClick);
    connect(RzBitBtnPrint, &QPushButton::clicked, this, &TFormGl::RzBitBtnPrintClick);
    connect(RzBitBtnSet, &QPushButton::clicked, this, &TFormGl::RzBitBtnSetClick);
    connect(RzBitBtnAbaut, &QPushButton::clicked, this, &TFormGl::RzBitBtnAbautClick);
    // A double click in the list does what the View button does.
    connect(RzListView1, &ContactListView::DoubleClicked, this, &TFormGl::RzBitBtnViewClick);
}

void TFormGl::SetEditor(editor::TFormNew* editor) {
    editor_ = editor;
}

void TFormGl::SetEditorFactory(std::function<editor::TFormNew*()> factory) {
    editorFactory_ = std::move(factory);
}

editor::TFormNew* TFormGl::Editor() {
    // An editor given through SetEditor is used as is; otherwise the factory builds one once. With
    // neither, callers receive null and do nothing.
    if (editor_ == nullptr && editorFactory_) {
        editor_ = editorFactory_();
    }
    return editor_;
}

void TFormGl::SetCommandHandlers(std::function<void()> print, std::function<void()> settings,
                                 std::function<void()> about) {
    print_ = std::move(print);
    settings_ = std::move(settings);
    about_ = std::move(about);
}

QProgressBar* TFormGl::ProgressBar() {
    return RzProgressBar1;
}

bool TFormGl::HasSelection() const {
    return SelectedRow() >= 0;
}

std::int32_t TFormGl::SelectedSlot() const {
    const int row = SelectedRow();
    return row >= 0 ? model_->At(row).slot : -1;
}

std::string TFormGl::ProgramFolder() const {
    return programFolder_;
}

std::string TFormGl::BasePath() const {
    return contacts::BasePath(programFolder_);
}

// ---- window events

void TFormGl::FormCreate() {
    doubleFIO_ = false;
    // A failure to create the files is only reported; the window is still built.
    try {
        contacts::CreateMissingFiles(programFolder_);
    } catch (const std::exception& error) {
        ReportError(error);
    }
}

void TFormGl::FormShow() {
    // Runs from a timer or queued call, so a load error is shown instead of being thrown into the
    // event loop.
    try {
        LoadZapisList();
    } catch (const std::exception& error) {
        ReportError(error);
    }
}

void TFormGl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        return; // the window manager restoring a minimised window is no new showing
    }
    // Only the first showing centres, so the user's later moves are kept.
    if (!centred_) {
        centred_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    }
    // Loading waits for the window's first paint, so the progress bar of a large book is seen.
    formShowPending_ = true;
    // The filter on the native window catches the Expose event that marks the first paint.
    if (QWindow* window = windowHandle()) {
        window->installEventFilter(this);
    }
    // Should the platform never report the window exposed (a minimised start), the list loads anyway.
    QTimer::singleShot(kExposeWaitMs, this, &TFormGl::RunPendingFormShow);
}

void TFormGl::RunPendingFormShow() {
    if (formShowPending_) {
        // Cleared first, so whichever of expose or timer comes second finds nothing pending and
        // the list loads only once per showing.
        formShowPending_ = false;
        FormShow();
    }
}

bool TFormGl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RzEditSearsh && event->type() == QEvent::KeyRelease) {
        RzEditSearshKeyUp();
    }
    if (watched == windowHandle() && event->type() == QEvent::Expose && formShowPending_ &&
        windowHandle()->isExposed()) {
        // Queued: the window paints itself for this exposure first.
        QMetaObject::invokeMethod(this, &TFormGl::RunPendingFormShow, Qt::QueuedConnection);
    }
    // Events are passed on and never consumed here.
    return QWidget::eventFilter(watched, event);
}

void TFormGl::ReportError(const std::exception& error) {
    // The exception's text is read in the local 8-bit encoding.
    messages_.Error(QString::fromLocal8Bit(error.what()));
}

// ---- buttons

void TFormGl::OpenEditorOnSelected(const QString& caption) {
    if (Editor() == nullptr) {
        return;
    }
    editor_->setWindowTitle(caption);
    try {
        ReadZapis();
    } catch (const std::exception& error) {
        // Fields filled before the failure must not turn up in the next editor that opens.
        editor_->FormClose();
        ReportError(error);
        return;
    }
    editor_->exec();
}

void TFormGl::RzBitBtnAddClick() {
    if (Editor() == nullptr) {
        return;
    }
    editor_->setWindowTitle(editor::AddCaption());
    // A new record starts with the clock's current time.
    editor_->SetDateTime(clock_.Now());
    editor_->exec();
}

void TFormGl::RzBitBtnChangeClick() {
    if (!HasSelection()) {
        messages_.Information(QStringLiteral("Вы не выбрали запись для редактирования!"));
        return;
    }
    OpenEditorOnSelected(editor::EditCaption());
}

void TFormGl::RzBitBtnViewClick() {
    // Unlike Change and Delete, View with nothing selected shows no message.
    if (HasSelection()) {
        OpenEditorOnSelected(editor::ViewCaption());
    }
}

void TFormGl::RzBitBtnDelClick() {
    if (!HasSelection()) {
        messages_.Information(QStringLiteral("Вы не выбрали запись для удаления!"));
        return;
    }
    const platform::Answer answer =
        messages_.Question(QStringLiteral("Удалить запись?"), QStringLiteral("Vellumar v4.0"),
                           platform::QuestionButtons::YesNo, platform::Answer::Yes);
    // Any answer other than Yes, including closing the question box, leaves the record.
    if (answer != platform::Answer::Yes) {
        return;
    }
    try {
        DeleteZapis();
    } catch (const std::exception& error) {
        ReportError(error);
    }
}

void TFormGl::RzBitBtnPrintClick() {
    // A button whose handler was never set does nothing.
    if (print_) {
        print_();
    }
}

void TFormGl::RzBitBtnSetClick() {
    if (settings_) {
        settings_();
    }
}

void TFormGl::RzBitBtnAbautClick() {
    if (about_) {
        about_();
    }
}

// ---- list helpers

int TFormGl::SelectedRow() const {
    const QModelIndexList rows = RzListView1->selectionModel()->selectedRows();
    // Only the first selected row counts; -1 means there is no selection.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TFormGl::SelectRow(int row) {
    const QModelIndex index = model_->index(row, 0);
    // Drops any earlier selection, selects the whole row and makes it current.
    RzListView1->selectionModel()->setCurrentIndex(index,
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TFormGl::SelectRowWithoutScrolling(int row) {
    QScrollBar* bar = RzListView1->verticalScrollBar();
    // Making a row current can scroll the view, so the earlier position is put back afterwards.
    const int position = bar->value();
    SelectRow(row);
    bar->setValue(position);
}

void TFormGl::ScrollToSelected() {
    const int row = SelectedRow();
    if (row < 0) {
        return;
    }
    // With updates off, the list is not painted at an intermediate scroll position; it repaints
    // once updates are back on.
    RzListView1->setUpdatesEnabled(false);
    RzListView1->ScrollRowToTop(row);
    RzListView1->setUpdatesEnabled(true);
}

} // namespace mainwindow
