/*
 * Gives Qt's file dialogs behind FileChooser and keeps one folder between calls. It starts in the
 * home folder, and after each choice that was not cancelled it moves to the folder of the chosen
 * file (the first, when several are chosen).
 */
#include "FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace platform {
namespace {

class DialogFileChooser : public FileChooser {
public:
    explicit DialogFileChooser(QWidget* parent) : parent_(parent), folder_(QDir::homePath()) {}

    QStringList openFiles(const QString& caption, const QString& filter) override {
        const QStringList files = QFileDialog::getOpenFileNames(parent_, caption, folder_, filter);
        // value(0) is empty when the user cancels, and remember then keeps the old folder.
        remember(files.value(0));
        return files;
    }

    QString saveFile(const QString& caption, const QString& filter, const QString& suggestedName) override {
        const QString file =
            QFileDialog::getSaveFileName(parent_, caption, QDir(folder_).filePath(suggestedName), filter);
        remember(file);
        return file;
    }

private:
    void remember(const QString& file) {
        if (!file.isEmpty()) {
            folder_ = QFileInfo(file).absolutePath();
        }
    }

    QWidget* parent_;
    QString folder_;
};

} // namespace

std::unique_ptr<FileChooser> createFileChooser(QWidget* parent) {
    return std::make_unique<DialogFileChooser>(parent);
}

} // namespace platform
