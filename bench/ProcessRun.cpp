/*
 * Spawns a program with its output sent to /dev/null and waits for it. The environment is the
 * caller's, with each extraEnv name replaced. The char* arrays point into local string vectors, so
 * those vectors must outlive the spawn call.
 */
#include "ProcessRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace bench {
namespace {

std::vector<std::string> environment(const std::vector<std::pair<std::string, std::string>>& extraEnv) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        bool replaced = false;
        for (const auto& [name, value] : extraEnv) {
            // Matching on the name plus = keeps HOME from also replacing HOMEDIR.
            replaced = replaced || text.starts_with(name + "=");
        }
        if (!replaced) {
            entries.push_back(text);
        }
    }
    // Overrides go last: with HOME=/a in environ and {HOME, /b} given, the list holds only
    // HOME=/b.
    for (const auto& [name, value] : extraEnv) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    // The spawn call needs each array to end with a null pointer.
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

void runProcess(const std::vector<std::string>& args,
                const std::vector<std::pair<std::string, std::string>>& extraEnv) {
    std::vector<std::string> argTexts = args;
    std::vector<std::string> envTexts = environment(extraEnv);
    std::vector<char*> argv = pointers(argTexts);
    std::vector<char*> envp = pointers(envTexts);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp looks argv[0] up in PATH and returns an error number rather than setting errno.
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::runtime_error(args[0] + ": " + std::strerror(error));
    }
    int status = 0;
    // A child ended by a signal counts as failed, like one with a nonzero exit.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(args[0] + " failed");
    }
}

} // namespace bench
