#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Puts stand-ins for the programs the decoder library could start for foreign content (Ghostscript,
// SVG renderers, shells' helpers) first on PATH; each leaves a marker file when it runs.
class FakePrograms {
public:
    FakePrograms();
    ~FakePrograms();
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    bool anyStarted() const;
    QString folderPath() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};

// Files whose content is outside the eleven formats but which the decoder library could otherwise read.
QByteArray svgContent();
QByteArray postScriptContent();
QByteArray mslContent(const QString& markerPath);
