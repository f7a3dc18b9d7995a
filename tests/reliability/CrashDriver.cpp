// Drives the store through the operations the main window calls, as fast as it can, until it is killed.
//   CrashDriver ops <folder> <seed> <first number> <slot limit>
//     random adds, updates (with and without photos) and deletes; before each operation it prints
//     "B <op> <slot> <contact> <version> <photo>" and after the file is closed "A", on stdout,
//     unbuffered, so the parent knows exactly which operation a kill interrupted.
//   CrashDriver rewrite <folder> <slot count> <seed>
//     rewrites the live records of the first slots in turn with new versions, without pause.
//   CrashDriver add <folder> <count> <name prefix>
//     once a line arrives on stdin, adds <count> contacts named <prefix><i> one add operation each, and ends with 0;
//     with 5 on an error.
// All print "R" once they are ready to start.

#include "ContactTags.h"

#include "ContactFile.h"
#include "ContactStore.h"
#include "ProgramFolder.h"
#include "RecordStore.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using reliability::ContactTag;

void say(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::_Exit(3);
    }
}

std::string begin(const char* op, std::int32_t slot, const ContactTag& tag, bool photo) {
    return std::string("B ") + op + " " + std::to_string(slot) + " " + std::to_string(tag.contact) + " " +
           std::to_string(tag.version) + " " + (photo ? "1" : "0");
}

std::optional<picture::Picture> photoOf(const ContactTag& tag, bool photo) {
    return photo ? std::optional(reliability::taggedPhoto(tag)) : std::nullopt;
}

class OpsDriver {
public:
    OpsDriver(std::string folder, unsigned seed, std::uint32_t firstNumber, std::int32_t slotLimit)
        : folder_(std::move(folder)), random_(seed), next_(firstNumber), slotLimit_(slotLimit) {}

    void run() {
        loadLiveSlots();
        say("R");
        for (;;) {
            step();
        }
    }

private:
    void loadLiveSlots() {
        contacts::ContactFile file(contacts::basePath(folder_));
        for (std::int32_t slot = 0; !file.atEnd(); ++slot) {
            const contacts::ContactRecord storedRecord = file.read();
            if (storedRecord.Deleted == 0) {
                live_[slot] = reliability::tagOfRecord(storedRecord).value_or(ContactTag{});
            }
        }
        file.close();
    }

    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }

    void step() {
        const bool roomToAdd = static_cast<std::int32_t>(live_.size()) < slotLimit_;
        if (live_.empty() || (roomToAdd && chance(40))) {
            add();
        } else if (chance(60)) {
            update(pickLive());
        } else {
            deleteSlot(pickLive());
        }
    }

    std::int32_t pickLive() {
        auto it = live_.begin();
        std::advance(it, std::uniform_int_distribution<std::size_t>(0, live_.size() - 1)(random_));
        return it->first;
    }

    // The slot an add will take: this driver is the book's only writer, so it is the one the store finds.
    std::int32_t nextAddSlot() {
        contacts::ContactFile file(contacts::basePath(folder_));
        const std::int64_t free = store::findFreeSlot(file);
        const auto slot = static_cast<std::int32_t>(free >= 0 ? free : file.slotCount());
        file.close();
        return slot;
    }

    // The contact in `slot` as the main window lists it: its name as stored.
    store::ListedRecord shownAs(std::int32_t slot) {
        return store::ListedRecord{reliability::taggedRecord(live_[slot], slot).FIO, slot};
    }

    void add() {
        const ContactTag tag{next_, next_ + 1};
        next_ += 2;
        const bool photo = chance(60);
        const std::int32_t slot = nextAddSlot();
        say(begin("add", slot, tag, photo));
        store::addContact(folder_, reliability::taggedRecord(tag, slot), photoOf(tag, photo),
                          [slot](std::int32_t written) {
                              if (written != slot) {
                                  std::_Exit(4);
                              }
                          });
        live_[slot] = tag;
        say("A");
    }

    void update(std::int32_t slot) {
        const ContactTag tag{live_[slot].contact, next_++};
        const bool photo = chance(60);
        say(begin("upd", slot, tag, photo));
        if (!store::updateContact(folder_, shownAs(slot), reliability::taggedRecord(tag, slot), photoOf(tag, photo),
                                  true, [] {})) {
            std::_Exit(4);
        }
        live_[slot] = tag;
        say("A");
    }

    void deleteSlot(std::int32_t slot) {
        say(begin("del", slot, ContactTag{}, false));
        if (!store::deleteContact(folder_, shownAs(slot), [] {})) {
            std::_Exit(4);
        }
        live_.erase(slot);
        say("A");
    }

    std::string folder_;
    std::mt19937 random_;
    std::uint32_t next_;
    std::int32_t slotLimit_;
    std::map<std::int32_t, ContactTag> live_; // slot -> contact and version as stored
};

// The writer half of the concurrent-use check: record versions follow one another in each slot.
[[noreturn]] void rewrite(const std::string& folder, std::int32_t slotCount, unsigned seed) {
    std::uint32_t version = seed * 1000000u;
    contacts::ContactFile file(contacts::basePath(folder));
    say("R");
    for (;;) {
        for (std::int32_t slot = 0; slot < slotCount; ++slot) {
            const ContactTag tag{static_cast<std::uint32_t>(slot), ++version};
            store::rewriteRecord(file, slot, reliability::taggedRecord(tag, slot));
        }
    }
}

// One copy of the address book saving new contacts, for the check that two copies lose none.
[[noreturn]] void addMany(const std::string& folder, int count, const std::string& prefix) {
    say("R");
    char go = 0;
    if (::read(STDIN_FILENO, &go, 1) != 1) {
        std::_Exit(3);
    }
    try {
        for (int i = 0; i < count; ++i) {
            contacts::ContactRecord storedRecord;
            storedRecord.FIO = prefix + std::to_string(i);
            store::addContact(folder, storedRecord, std::nullopt, [](std::int32_t) {});
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::_Exit(5);
    }
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    // No application object: the bitmap coder is built into Qt's image classes, and a quick start
    // puts the kills among the operations rather than in the start-up.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "ops" && argc == 6) {
        const auto seed = static_cast<unsigned>(std::stoul(argv[3]));
        OpsDriver(argv[2], seed, static_cast<std::uint32_t>(std::stoul(argv[4])), std::stoi(argv[5])).run();
    }
    if (mode == "rewrite" && argc == 5) {
        rewrite(argv[2], std::stoi(argv[3]), static_cast<unsigned>(std::stoul(argv[4])));
    }
    if (mode == "add" && argc == 5) {
        addMany(argv[2], std::stoi(argv[3]), argv[4]);
    }
    std::fprintf(stderr, "usage: CrashDriver ops <folder> <seed> <first number> <slot limit>\n"
                         "       CrashDriver rewrite <folder> <slot count> <seed>\n"
                         "       CrashDriver add <folder> <count> <name prefix>\n");
    return 2;
}
