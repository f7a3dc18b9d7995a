#pragma once

#include "VCardWriter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace interchange {

enum class ExportFormat { VCard3, VCard4, Csv };

// The kind of file a name asks for: ".vcf" (or ".vcard") a vCard 3.0, ".csv" a CSV; nothing otherwise.
std::optional<ExportFormat> formatForPath(const QString& path);

struct ExportResult {
    int written = 0;
    QStringList photoProblems; // contacts written without the photo their slot has, and why
    QString failure;           // the file could not be written: nothing was put in its place
};

// Writes the contacts of the book in `folder` to `path` whole: into a temporary file beside it, synced,
// then renamed over the name, so a failure or a crash never leaves half a file. `contactSlots` gives the
// contacts and their order; empty means every live contact in the order of the file. `progress` gets
// how far the export is and where it ends (slots of the file for the whole book, else contacts).
ExportResult exportContacts(const std::string& folder, const QString& path, ExportFormat format,
                            const std::vector<std::int32_t>& contactSlots, const QDateTime& revised,
                            const std::function<void(int done, int total)>& progress = {});

} // namespace interchange
