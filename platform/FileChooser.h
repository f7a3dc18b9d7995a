#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace platform {

// The file dialogs of the programs, so tests can answer them instead of a user.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Existing files to open; empty when the user cancels.
    virtual QStringList openFiles(const QString& caption, const QString& filter) = 0;
    // A file name to write, starting from `suggestedName`; empty when the user cancels. The dialog asks
    // before an existing file is replaced.
    virtual QString saveFile(const QString& caption, const QString& filter, const QString& suggestedName) = 0;
};

// Qt's file dialogs over `parent`; each opens in the folder the user last chose a file in.
std::unique_ptr<FileChooser> createFileChooser(QWidget* parent);

} // namespace platform
