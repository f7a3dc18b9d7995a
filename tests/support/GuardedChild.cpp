/*
 * Reruns the current test function and data row in a child copy of the test program, marked by an
 * environment variable that inGuardedChild checks, with the child's address space capped. The
 * parent waits the given number of seconds and kills a child that overruns. It fails on a hang, a
 * crash or a nonzero exit, attaching the child's merged output.
 */
#include "GuardedChild.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <sys/resource.h>

namespace {

constexpr const char* kChildMark = "VELLUMAR_GUARDED_CHILD";

// Enough for a window test; a reader that swallows an endless device fails its allocation long before
// the machine runs short. The sanitizers reserve terabytes of address space, so they run unbounded.
void boundAddressSpace() {
#if !defined(__SANITIZE_ADDRESS__)
    // 4 shifted left by 30 is 4 GiB, used as both the soft and the hard limit.
    constexpr rlim_t kLimit = 4ULL << 30;
    const rlimit limit{kLimit, kLimit};
    setrlimit(RLIMIT_AS, &limit);
#endif
}

QString currentCase() {
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    // Data rows are named function:tag, the form in which a Qt Test program accepts a single row
    // as an argument.
    if (const char* tag = QTest::currentDataTag()) {
        name += u':' + QString::fromUtf8(tag);
    }
    return name;
}

} // namespace

bool inGuardedChild() {
    return qEnvironmentVariableIsSet(kChildMark);
}

void runInGuardedChild(int seconds) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildMark), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The modifier runs in the child after fork and before exec, so only the child gets the limit.
    child.setChildProcessModifier(boundAddressSpace);
    child.start(QCoreApplication::applicationFilePath(), {currentCase()});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    if (!child.waitForFinished(seconds * 1000)) {
        child.kill();
        // Waiting again after kill reaps the child before its output is read into the failure
        // message.
        child.waitForFinished();
        QFAIL(qPrintable(QStringLiteral("%1 did not end within %2 s: it hangs\n%3")
                             .arg(currentCase())
                             .arg(seconds)
                             .arg(QString::fromLocal8Bit(child.readAll()))));
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("crashed\n") + output));
    QVERIFY2(child.exitCode() == 0, qPrintable(output));
}
