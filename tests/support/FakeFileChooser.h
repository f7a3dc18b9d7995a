#pragma once

#include "FileChooser.h"

#include <QList>
#include <QStringList>

namespace platform {

// Answers every file dialog with what the test set, and records what was asked.
class FakeFileChooser : public FileChooser {
public:
    struct Asked {
        QString caption;
        QString filter;
        QString suggestedName;
    };

    QStringList openFiles(const QString& caption, const QString& filter) override {
        asked.append({caption, filter, {}});
        return filesToOpen;
    }
    QString saveFile(const QString& caption, const QString& filter, const QString& suggestedName) override {
        asked.append({caption, filter, suggestedName});
        return fileToSave;
    }

    QStringList filesToOpen;
    QString fileToSave;
    QList<Asked> asked;
};

} // namespace platform
