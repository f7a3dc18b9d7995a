#pragma once

#include <string>
#include <vector>

// Failure injection at the system-call boundary. This file's definitions of open, read, write, ...
// take the place of the C library's in the test program that compiles it in, so every library linked
// into that program goes through them; they pass each call on unchanged until a fault is armed.
namespace faults {

enum class Call { Open, Read, Write, Sync, Rename, Close, Stat, Lock, Unlink, Mkdir, Chmod };

const char* callName(Call call);

struct Plan {
    int failAt = -1;           // index of the counted call that fails; -1 only counts
    int error = 5;             // errno of the failure (EIO)
    bool partialWrite = false; // a failing write that extends a file first writes half, then reports error
    bool diskFull = false;     // besides: every write that would make a file longer fails with ENOSPC
};

// Starts counting calls (and failing the planned one) until Disarm. Only calls on paths under `folder`
// and on descriptors opened there are counted, so the toolkit's own files and event loop are left alone.
void arm(const Plan& plan, const std::string& folder);
// Stops, and gives the calls made since Arm, in order.
std::vector<Call> disarm();
// The file of each call since Arm, relative to the folder ("Base.dat", "Photos/0.jpg"...).
std::vector<std::string> callFiles();
// Whether the planned call was reached.
bool fired();

// Whether failing call `index` of a run may go unreported: a photo that cannot be removed, a folder that
// cannot be made, and the journal's clean-up after the last sync of the operation (the entry left behind
// then describes what the files already hold).
bool silentByDesign(const std::vector<Call>& calls, const std::vector<std::string>& files, std::size_t index);

// Whether call `index` of a run is on the write journal. The journal only adds safety: when one of its
// calls fails, the operation goes on without it (the record written in place) and ends as a clean run.
bool onJournal(const std::vector<std::string>& files, std::size_t index);

// Open file descriptors of this process.
int openDescriptorCount();

} // namespace faults
