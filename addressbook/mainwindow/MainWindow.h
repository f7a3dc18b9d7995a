#pragma once

#include "EditorHost.h"

#include <Clock.h>
#include <MessageService.h>

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QDragEnterEvent;
class QDropEvent;
class QGroupBox;
class QFrame;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QMenu;

namespace editor {
class ContactEditor;
}
namespace picture {
class PhotoImporter;
}
namespace platform {
class FileChooser;
}

namespace mainwindow {

// What the list's sync commands run; the window knows nothing of servers. Unset, the commands are not shown.
struct SyncCommands {
    std::function<void()> syncNow;
    std::function<void()> setUp;
    std::function<void()> showSummary;
    std::function<bool()> running;
    std::function<bool()> hasSummary;
};

class ContactListModel;
class ContactListView;

// The main window: search box, contact list and command buttons. Its list is the only in-memory index
// of the contacts; the store operations below keep it, "Base.dat" and the photo files in step.
class MainWindow : public QWidget, public editor::EditorHost {
    Q_OBJECT
public:
    // Creating the window runs createBookFiles at once, as the first window of the program.
    MainWindow(std::string programFolder, platform::MessageService& messages, platform::Clock& clock,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The entry editor is created after this window; until it is set, the editor buttons do nothing.
    void setEditor(editor::ContactEditor* editor);
    // Or the editor made when an editor button is first clicked, so that building it does not delay
    // the main window's first showing; the factory keeps ownership.
    void setEditorFactory(std::function<editor::ContactEditor*()> factory);
    // What "Отчёты", "Настройки" and "О программе" run; an unset handler does nothing.
    void setCommandHandlers(std::function<void()> print, std::function<void()> settings, std::function<void()> about);

    // What the list's menu and dropped files need for import and export; without a chooser the menu's
    // commands do nothing, without an importer photos of imported cards are left out.
    void setExchange(platform::FileChooser* fileChooser, picture::PhotoImporter* photoImporter);
    // Imports the cards of these .vcf files, then shows what was done.
    void importVCardFiles(const QStringList& paths);
    // Asks for a file name and writes the whole book (or only the selected contact) there.
    void exportToVCard(bool selectedOnly);
    void exportToCsv();
    void setSyncCommands(SyncCommands commands);
    // Reads the list again after the book was changed from outside the window; the selected contact stays
    // selected while it is still in the book.
    void reloadList();

    QProgressBar* progressBar();
    bool hasSelection() const;
    // The selected item's hidden sub-item, its slot in "Base.dat"; -1 without a selection.
    std::int32_t selectedSlot() const;
    bool duplicateName() const { return duplicateName_; }
    // True from showing until loadBook has run, which waits for the window's first paint.
    bool loadPending() const { return loadPending_; }

    // The duplicate-name check and the two saving store operations, called by the editor.
    bool isDuplicateName(const QString& fio) override;
    void addContact() override;
    void updateContact() override;

    // The other store operations; each raises on a failed file operation.
    void loadList();
    void readContact();
    void deleteContact();

    // Selects the first row whose name starts with `text`; rows after `lastRow`, when given, are not looked at.
    void findByPrefix(const QString& text, int lastRow = -1);
    void scrollToSelected();

    void createBookFiles();
    void loadBook();
    void addClicked();
    void editClicked();
    void viewClicked();
    void deleteClicked();
    void reportsClicked();
    void settingsClicked();
    void aboutClicked();
    void searchKeyReleased();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void runPendingLoad();
    void buildControls();
    QGroupBox* buildSearchFrame();
    QGroupBox* buildListFrame();
    QGroupBox* buildRecordButtons();
    QGroupBox* buildProgramButtons();
    void buildProgressBar();
    void connectControls();
    void setControlTabOrder();

    int selectedRow() const;
    void selectRow(int row);
    void selectRowWithoutScrolling(int row);
    void setRecordButtonsEnabled(bool enabled);
    void showProgress(int percent);
    void finishLoading();
    void openEditorOnSelected(const QString& caption);
    editor::ContactEditor* ensureEditor();
    void showError(const std::exception& error);
    void buildListMenu();
    void buildSyncMenu();
    void showListMenu(const QPoint& position);
    std::vector<std::int32_t> listedSlots() const;
    void exportTo(const QString& path, int format, std::vector<std::int32_t> contactSlots);

    std::string programFolder_;
    platform::MessageService& messages_;
    platform::Clock& clock_;
    editor::ContactEditor* editor_ = nullptr;
    platform::FileChooser* fileChooser_ = nullptr;
    picture::PhotoImporter* photoImporter_ = nullptr;
    std::function<editor::ContactEditor*()> editorFactory_;
    std::function<void()> print_;
    std::function<void()> settings_;
    std::function<void()> about_;
    SyncCommands sync_;
    bool duplicateName_ = false;
    bool centred_ = false;
    bool loadPending_ = false;
    int shownPercent_ = -1;

    ContactListModel* listModel_ = nullptr;
    QFrame* contentPanel_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    ContactListView* contactList_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* viewButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* reportsButton_ = nullptr;
    QPushButton* settingsButton_ = nullptr;
    QPushButton* aboutButton_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QMenu* listMenu_ = nullptr;
};

} // namespace mainwindow
