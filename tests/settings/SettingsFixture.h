#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace settings_test {

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The file's bytes, or "<missing>" so a vanished file never compares equal to an empty one.
inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

// Read-only files stop only users who honour permissions; root writes them anyway.
inline bool PermissionsBindUs(const QString& readOnlyPath) {
    return ::access(QFile::encodeName(readOnlyPath).constData(), W_OK) != 0;
}

} // namespace settings_test
