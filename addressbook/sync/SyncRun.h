#pragma once

#include "AddressBookServer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace davsync {

// One contact named in a sync's summary and what happened to it, in Russian.
struct SyncNote {
    QString contact;
    QString text;
};

struct SyncSummary {
    int addedHere = 0; // in the book
    int changedHere = 0;
    int deletedHere = 0;
    int addedThere = 0; // on the server
    int changedThere = 0;
    int deletedThere = 0;
    QList<SyncNote> conflicts; // changed on both sides: both versions kept
    QList<SyncNote> skipped;   // cards the book cannot store, left on the server untouched
    bool cancelled = false;
    QString failure; // empty when the sync ran to its end

    bool everythingDone() const;
    // The summary as the user reads it: the counts, then one point per contact.
    QString text() const;
};

struct SyncHooks {
    std::function<void(int done, int total)> progress;
    // Asked between two steps: true stops the sync there; what is done stays done and recorded.
    std::function<bool()> cancelRequested;
};

// Brings the book in `folder` and the server's collection to the same contacts, both ways, from what
// each side changed since the last sync (recorded beside the book). Every write to the book goes
// through the store's operations; every upload is conditional, so nothing changed meanwhile on the
// server is overwritten. Raises nothing: a failure ends the sync and is in the summary.
SyncSummary runSync(const std::string& folder, AddressBookServer& server, const SyncHooks& hooks);

} // namespace davsync
