#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unistd.h>

namespace settings_test {

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The file's bytes, or "<missing>" so a vanished file never compares equal to an empty one.
inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

// Read-only files stop only users who honour permissions; root writes them anyway. Where the tests run
// as root, the read-only cases run as the unprivileged user "nobody" while this object lives.
class OrdinaryUser {
public:
    OrdinaryUser(const QString& folder, bool wanted) : dropped_(wanted && ::geteuid() == 0) {
        if (dropped_) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther);
            dropped_ = ::seteuid(kNobody) == 0;
        }
    }
    ~OrdinaryUser() {
        if (dropped_) {
            [[maybe_unused]] const int restored = ::seteuid(0);
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    bool dropped_;
};

} // namespace settings_test
