#pragma once

#include <string>

namespace platform {

// The per-user marker that one copy of a program runs: an exclusive flock on "<name>.lock" in the
// user's runtime folder. The system drops the lock with the process however it ends, so a copy that
// crashed or was killed never keeps the next start from running. The descriptor is close-on-exec:
// programs started from here (the address book) must not carry the marker on after we end.
class SingleInstance {
public:
    // Takes the marker at once. A marker that cannot be made at all (no usable folder, no rights)
    // does not stop the program: it then runs without one, as it would with a full atom table.
    explicit SingleInstance(const std::string& name, const std::string& folder = runtimeFolder());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when another process (or another SingleInstance in this one) holds the marker.
    bool anotherRunning() const { return anotherRunning_; }
    bool held() const { return fd_ >= 0; }
    // Gives the marker up before the object goes, so the next copy may start.
    void release();

    // $XDG_RUNTIME_DIR; without it a private folder in /tmp made for this user (mode 0700).
    // Empty when neither is usable.
    static std::string runtimeFolder();

private:
    int fd_ = -1;
    bool anotherRunning_ = false;
};

} // namespace platform
