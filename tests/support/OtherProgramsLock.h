#pragma once

#include <QProcess>
#include <QString>

// Another program's classic POSIX lock on the whole book (read or write), taken by book_lock_holder in a
// process of its own and held until this object goes.
class OtherProgramsLock {
public:
    explicit OtherProgramsLock(const QString& base, const QString& kind = QStringLiteral("write")) {
        holder_.start(QStringLiteral(BOOK_LOCK_HOLDER), {base, kind});
        held_ = holder_.waitForStarted() && holder_.waitForReadyRead(10'000) && holder_.readLine().trimmed() == "held";
    }
    ~OtherProgramsLock() {
        holder_.closeWriteChannel();
        if (!holder_.waitForFinished(5'000)) {
            holder_.kill();
            holder_.waitForFinished();
        }
    }
    OtherProgramsLock(const OtherProgramsLock&) = delete;
    OtherProgramsLock& operator=(const OtherProgramsLock&) = delete;

    bool held() const { return held_; }

private:
    QProcess holder_;
    bool held_ = false;
};
