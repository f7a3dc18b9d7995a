#include "Autostart.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace platform {
namespace {

// One argument of an Exec line: double-quoted, with the four characters that stay special inside the
// quotes escaped, and "%" doubled because the launcher expands field codes everywhere in the line.
QString QuotedExecArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        } else if (c == u'%') {
            quoted += u'%';
        }
        quoted += c;
    }
    return quoted + u'"';
}

// The escapes of a desktop-entry string value; the Exec line's own backslashes are doubled here again.
QString escapedStringValue(const QString& value) {
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Desktop entries are UTF-8: a path that is not cannot be written so that it names the same file.
bool decodeUtf8(const std::string& bytes, QString& text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

// "Natalog.exe" becomes "Natalog.desktop"; a name that could leave the folder is refused.
bool entryFilePath(const std::string& name, QString& path) {
    QString base;
    if (!decodeUtf8(name, base)) {
        return false;
    }
    if (base.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
        base.chop(4);
    }
    if (base.isEmpty() || base.contains(u'/') || base.startsWith(u'.')) {
        return false;
    }
    path = xdgAutostartFolder() + u'/' + base + QStringLiteral(".desktop");
    return true;
}

QByteArray entryText(const QString& entryName, const QString& programPath) {
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(escapedStringValue(entryName), escapedStringValue(QuotedExecArgument(programPath)));
    return text.toUtf8();
}

class XdgAutostart : public Autostart {
public:
    bool add(const std::string& name, const std::string& programPath) override {
        QString path;
        QString program;
        // A relative Exec program would be looked up in PATH and might start some other program.
        if (!entryFilePath(name, path) || !decodeUtf8(programPath, program) || !program.startsWith(u'/')) {
            return false;
        }
        if (!QDir().mkpath(xdgAutostartFolder())) {
            return false;
        }
        // A temporary file renamed over the old entry: the session never reads half an entry.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        file.write(entryText(QFileInfo(path).completeBaseName(), program));
        return file.commit();
    }

    bool remove(const std::string& name) override {
        QString path;
        if (!entryFilePath(name, path)) {
            return false;
        }
        return QFile::remove(path) || !QFile::exists(path);
    }
};

} // namespace

QString xdgAutostartFolder() {
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(configHome)) {
        configHome = QDir::homePath() + QStringLiteral("/.config");
    }
    return configHome + QStringLiteral("/autostart");
}

std::unique_ptr<Autostart> createXdgAutostart() {
    return std::make_unique<XdgAutostart>();
}

} // namespace platform
