// Times a program from its start until the X server maps a top-level window with the given title:
//   bench_window_watch <title> <timeout ms> <program> [arguments...]
// Prints the milliseconds on standard output, then ends the program. Listening for the map event
// itself, instead of polling for the window, adds no polling interval to the figure.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string property(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 8) {
            text.assign(reinterpret_cast<char*>(data), count);
        }
        XFree(data);
    }
    return text;
}

bool hasTitle(Display* display, Window window, const std::string& title) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    return property(display, window, netName, utf8) == title ||
           property(display, window, XA_WM_NAME, XA_STRING) == title;
}

pid_t startProgram(char** argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "bench_window_watch: %s: %s\n", argv[0], std::strerror(error));
        return -1;
    }
    return pid;
}

// Waits for the next event until the deadline; false when the time is up.
bool nextEvent(Display* display, XEvent& event, Clock::time_point deadline) {
    while (XPending(display) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left));
    }
    XNextEvent(display, &event);
    return true;
}

// A window mapped before its title was set is watched for the title to arrive.
bool isTitledWindow(Display* display, const XEvent& event, const std::string& title) {
    if (event.type == MapNotify) {
        if (hasTitle(display, event.xmap.window, title)) {
            return true;
        }
        XSelectInput(display, event.xmap.window, PropertyChangeMask);
        return false;
    }
    return event.type == PropertyNotify && hasTitle(display, event.xproperty.window, title);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: bench_window_watch <title> <timeout ms> <program> [arguments...]\n", stderr);
        return 2;
    }
    const std::string title = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("bench_window_watch: no X display\n", stderr);
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const Clock::time_point start = Clock::now();
    const pid_t child = startProgram(argv + 3);
    if (child < 0) {
        return 2;
    }
    const Clock::time_point deadline = start + std::chrono::milliseconds(std::stol(argv[2]));
    XEvent event;
    bool seen = false;
    while (!seen && nextEvent(display, event, deadline)) {
        seen = isTitledWindow(display, event, title);
    }
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (!seen) {
        std::fprintf(stderr, "bench_window_watch: no window \"%s\" within %s ms\n", title.c_str(), argv[2]);
        return 1;
    }
    std::printf("%.3f\n", elapsed);
    return 0;
}
