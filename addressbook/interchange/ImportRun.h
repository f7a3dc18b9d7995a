#pragma once

#include "PhotoImporter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>

namespace interchange {

// One line of the import's summary: whom it is about and what happened, in Russian.
struct SummaryLine {
    QString contact;
    QString text;
};

struct ImportSummary {
    int cards = 0;              // cards read from the files
    int added = 0;              // contacts stored
    QStringList duplicates;     // names the book already had: not stored again
    QList<SummaryLine> skipped; // cards not stored, and why
    QList<SummaryLine> leftOut; // stored contacts whose field was left out, and why
    QStringList fileProblems;   // files or parts of files that could not be read
    bool cancelled = false;     // the user stopped the import between two contacts
    QString failure;            // the book could not be written: the import stopped there

    // Every card of every file was stored whole.
    bool everythingDone() const;
    // The summary as the user reads it, one point per line.
    QString text() const;
};

// What the import asks of the window or the command line around it.
struct ImportHooks {
    // Whether a contact of that name (normalized as the duplicate rule of the book does) is in the book.
    std::function<bool(const std::string& normalizedFio)> alreadyInBook;
    // A contact was written into `slot`: the list takes it here, as after an add in the editor.
    std::function<void(std::int32_t slot, const std::string& fio)> listed;
    // Cards done of all cards, after each one.
    std::function<void(int done, int total)> progress;
    // Asked between contacts: true stops the import there, keeping what was stored.
    std::function<bool()> cancelRequested;
};

// Imports the cards of the .vcf files into the book in `folder`, each contact through the store's add
// (free slot first, journal, record, then photo). A photo goes through `photos`, the editor's own
// decoding, fitting, resampling and sharpening; without `photos` a photo is left out and named.
ImportSummary importVCardFiles(const std::string& folder, const QStringList& paths, picture::PhotoImporter* photos,
                               const ImportHooks& hooks);

} // namespace interchange
