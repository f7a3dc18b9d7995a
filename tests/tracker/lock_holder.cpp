// Holds a lock for the tests in a process of its own, until its input closes or it is killed.
//   lock_holder <runtime folder> <name> [spawn]   the single-instance marker; prints "held" or "busy";
//                                                 with "spawn" it first starts a long-lived child and
//                                                 prints that child's process id after "held".
//   lock_holder <runtime folder> <name> wake      knocks on the running copy's wake-up channel from
//                                                 another process; prints "woke" or "nobody".
#include "SingleInstance.h"
#include "WakeUpChannel.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void waitForInputToClose() {
    for (std::string ignored; std::getline(std::cin, ignored);) {
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        return 2;
    }
    if (argc > 3 && std::string(argv[3]) == "wake") {
        std::cout << (platform::wakeRunningCopy(argv[2], argv[1]) ? "woke" : "nobody") << std::endl;
        return 0;
    }
    platform::SingleInstance marker(argv[2], argv[1]);
    if (!marker.held()) {
        std::cout << (marker.anotherRunning() ? "busy" : "none") << std::endl;
        return 0;
    }
    std::string line = "held";
    if (argc > 3 && std::string(argv[3]) == "spawn") {
        QCoreApplication application(argc, argv);
        qint64 child = 0;
        if (!QProcess::startDetached("/bin/sleep", {"300"}, {}, &child)) {
            return 3;
        }
        // Appended in two steps: GCC 12 at -O3 takes `" " + std::string` for an overlapping copy (-Wrestrict).
        line += ' ';
        line += std::to_string(child);
    }
    std::cout << line << std::endl;
    waitForInputToClose();
    return 0;
}
