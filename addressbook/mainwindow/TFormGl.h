#pragma once

#include "EditorHost.h"

#include <Clock.h>
#include <MessageService.h>

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QGroupBox;
class QFrame;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace editor {
class TFormNew;
}

namespace mainwindow {

class ContactListModel;
class ContactListView;

// The main window: search box, contact list and command buttons. Its list is the only in-memory index
// of the contacts; the store operations below keep it, "Base.dat" and the photo files in step.
class TFormGl : public QWidget, public editor::EditorHost {
    Q_OBJECT
public:
    // Creating the window runs FormCreate at once, as the first window of the program.
    TFormGl(std::string programFolder, platform::MessageService& messages, platform::Clock& clock,
            QWidget* parent = nullptr);
    ~TFormGl() override;

    // The entry editor is created after this window; until it is set, the editor buttons do nothing.
    void SetEditor(editor::TFormNew* editor);
    // Or the editor made when an editor button is first clicked, so that building it does not delay
    // the main window's first showing; the factory keeps ownership.
    void SetEditorFactory(std::function<editor::TFormNew*()> factory);
    // What "Отчёты", "Настройки" and "О программе" run; an unset handler does nothing.
    void SetCommandHandlers(std::function<void()> print, std::function<void()> settings, std::function<void()> about);

    QProgressBar* ProgressBar();
    bool HasSelection() const;
    // The selected item's hidden sub-item, its slot in "Base.dat"; -1 without a selection.
    std::int32_t SelectedSlot() const;
    std::string ProgramFolder() const;
    bool DoubleFIO() const { return doubleFIO_; }
    // True from showing until FormShow has run, which waits for the window's first paint.
    bool FormShowPending() const { return formShowPending_; }

    // The duplicate-name check and the two saving store operations, called by the editor.
    bool CheckDoubleFIO(const QString& fio) override;
    void AddZapis() override;
    void UpdateZapis() override;

    // The other store operations; each raises on a failed file operation.
    void LoadZapisList();
    void ReadZapis();
    void DeleteZapis();

    // Selects the first row whose name starts with `text`; rows after `lastRow`, when given, are not looked at.
    void FindByPrefix(const QString& text, int lastRow = -1);
    void ScrollToSelected();

    void FormCreate();
    void FormShow();
    void RzBitBtnAddClick();
    void RzBitBtnChangeClick();
    void RzBitBtnViewClick();
    void RzBitBtnDelClick();
    void RzBitBtnPrintClick();
    void RzBitBtnSetClick();
    void RzBitBtnAbautClick();
    void RzEditSearshKeyUp();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RunPendingFormShow();
    void BuildControls();
    QGroupBox* BuildSearchFrame();
    QGroupBox* BuildListFrame();
    QGroupBox* BuildRecordButtons();
    QGroupBox* BuildProgramButtons();
    void BuildProgressBar();
    void ConnectControls();
    void SetTabOrder();

    std::string BasePath() const;
    int SelectedRow() const;
    void SelectRow(int row);
    void SelectRowWithoutScrolling(int row);
    void SetRecordButtonsEnabled(bool enabled);
    void ShowProgress(int percent);
    void FinishLoading();
    void OpenEditorOnSelected(const QString& caption);
    editor::TFormNew* Editor();
    void ReportError(const std::exception& error);

    std::string programFolder_;
    platform::MessageService& messages_;
    platform::Clock& clock_;
    editor::TFormNew* editor_ = nullptr;
    std::function<editor::TFormNew*()> editorFactory_;
    std::function<void()> print_;
    std::function<void()> settings_;
    std::function<void()> about_;
    bool doubleFIO_ = false;
    bool centred_ = false;
    bool formShowPending_ = false;
    int shownPercent_ = -1;

    ContactListModel* model_ = nullptr;
    QFrame* RzPanel1 = nullptr;
    QLineEdit* RzEditSearsh = nullptr;
    ContactListView* RzListView1 = nullptr;
    QPushButton* RzBitBtnAdd = nullptr;
    QPushButton* RzBitBtnChange = nullptr;
    QPushButton* RzBitBtnView = nullptr;
    QPushButton* RzBitBtnDel = nullptr;
    QPushButton* RzBitBtnPrint = nullptr;
    QPushButton* RzBitBtnSet = nullptr;
    QPushButton* RzBitBtnAbaut = nullptr;
    QProgressBar* RzProgressBar1 = nullptr;
};

} // namespace mainwindow
