/*
 * Creates, in a temporary folder, an executable shell script for each listed program name; each
 * script appends its own path to one shared marker file. The folder goes first on PATH for the
 * object's lifetime, and anyStarted reports whether any script ran. The free functions return
 * small SVG, PostScript and MSL documents.
 */
#include "FakePrograms.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

constexpr const char* kPrograms[] = {"gs",      "gsx",     "gsc",          "rsvg-convert", "inkscape",
                                     "convert", "magick",  "potrace",      "curl",         "wget",
                                     "ffmpeg",  "dot",     "uniconvertor", "hp2xx",        "xdg-open",
                                     "display", "mogrify", "html2ps",      "enscript",     "soffice"};

QString markerPath(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("started"));
}

} // namespace

FakePrograms::FakePrograms() : oldPath_(qgetenv("PATH")) {
    for (const char* name : kPrograms) {
        QFile script(dir_.filePath(QString::fromLatin1(name)));
        script.open(QIODevice::WriteOnly);
        // Each run appends $0, so the marker also records which program was started; the marker
        // path sits inside single quotes.
        script.write("#!/bin/sh\necho \"$0\" >> '" + markerPath(dir_).toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Prepended so these names are found before real programs; the destructor puts back the PATH
    // saved at construction.
    qputenv("PATH", dir_.path().toUtf8() + ':' + oldPath_);
}

FakePrograms::~FakePrograms() {
    qputenv("PATH", oldPath_);
}

bool FakePrograms::anyStarted() const {
    return QFile::exists(markerPath(dir_));
}

QByteArray svgContent() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">\n"
           "<rect width=\"40\" height=\"30\" fill=\"red\"/>\n</svg>\n";
}

QByteArray postScriptContent() {
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 30\nnewpath 0 0 moveto 40 30 lineto stroke\nshowpage\n";
}

// The MSL script writes to the given path, so a reader that executes it creates that file.
QByteArray mslContent(const QString& markerPath) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<image>\n<read size=\"4x4\" filename=\"xc:red\"/>\n"
           "<write filename=\"" +
           markerPath.toUtf8() + "\"/>\n</image>\n";
}
