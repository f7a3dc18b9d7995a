#pragma once

#include "Clock.h"
#include "ContactEditor.h"
#include "ContactRecord.h"
#include "FakeClock.h"
#include "FakeLauncher.h"
#include "FakeMessageService.h"
#include "Launcher.h"
#include "MainWindow.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableView;

// Types the text key by key as a user would; QTest's own keyClicks knows only ASCII characters.
void typeText(QWidget* widget, const QString& text);

// A program folder in a temporary directory, the main window with a real entry editor over it, and
// fakes for the message boxes, the desktop and the clock.
class WindowFixture {
public:
    WindowFixture();
    ~WindowFixture();

    // Base.dat of these records (no file at all with `withBase` false), then the windows, shown.
    void start(const std::vector<contacts::ContactRecord>& records, bool withBase = true);
    // The two halves of Start: the windows created, then the main window shown.
    void create(const std::vector<contacts::ContactRecord>& records, bool withBase = true);
    void show();

    QString folderPath() const { return dir_.path(); }
    QString basePath() const;
    QString photoPath(int slot) const;

    QTableView* list() const;
    QPushButton* buttonNamed(const char* name) const;
    QLineEdit* search() const;
    QLineEdit* editorField(const char* name) const;

    QStringList captions() const;
    QString selectedCaption() const;
    QList<bool> recordButtonsEnabled() const;
    QStringList messageTexts() const;

    // Runs `step` once the modal editor is on screen; if the step leaves it open, it is closed after.
    void whenEditorShown(std::function<void(editor::ContactEditor&)> step);
    // Clicks "Добавить", types the name into the editor and saves.
    void addThroughEditor(const QString& fio, const std::optional<picture::Picture>& photo = std::nullopt);
    void selectCaption(const QString& caption);
    int editorShowings = 0;
    bool editorLeftOpen = false;

    platform::FakeMessageService messages;
    platform::FakeLauncher launcher;
    platform::FakeClock clock;
    std::unique_ptr<mainwindow::MainWindow> window;
    std::unique_ptr<editor::ContactEditor> editor;

private:
    QTemporaryDir dir_;
    std::unique_ptr<QObject> showCounter_;
};
