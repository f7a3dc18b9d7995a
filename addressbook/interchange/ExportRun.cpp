#include "ExportRun.h"

#include "ContactFile.h"
#include "CsvWriter.h"
#include "ErrorText.h"
#include "PhotoFile.h"
#include "ProgramFolder.h"
#include "RecordStore.h"
#include "RecordValues.h"
#include "RegularFileRead.h"

#include <QFileInfo>
#include <QSaveFile>

#include <exception>

namespace interchange {
namespace {

constexpr qint64 kMaxPhotoFileBytes = 64LL << 20;

std::vector<std::int32_t> liveSlots(contacts::ContactFile& file) {
    std::vector<std::int32_t> contactSlots;
    store::readLiveRecords(
        file, [](int) {}, [&](store::ListedRecord record) { contactSlots.push_back(record.slot); });
    return contactSlots;
}

// The photo as a vCard carries it: a JPEG as stored, a bitmap encoded as JPEG once.
std::optional<QByteArray> photoForCard(const std::string& folder, std::int32_t slot, QString& problem) {
    const std::string path = contacts::photoPath(folder, slot);
    if (!contacts::fileExists(path)) {
        return std::nullopt;
    }
    try {
        const QByteArray bytes = picture::readRegularFile(path, kMaxPhotoFileBytes);
        if (bytes.startsWith("\xFF\xD8\xFF")) {
            return bytes;
        }
        picture::Picture picture = picture::readPhotoFile(path);
        picture.kind = picture::PictureKind::Jpeg;
        return picture::encodePhoto(picture);
    } catch (const std::exception& error) {
        problem = platform::errorText(error);
        return std::nullopt;
    }
}

QByteArray contactBytes(const std::string& folder, std::int32_t slot, const contacts::ContactRecord& record,
                        ExportFormat format, const QDateTime& revised, ExportResult& result) {
    ExportedContact contact{slot, store::valuesFromRecord(record), std::nullopt};
    if (format == ExportFormat::Csv) {
        return csvRow(contact.values);
    }
    QString problem;
    contact.jpeg = photoForCard(folder, slot, problem);
    if (!problem.isEmpty()) {
        result.photoProblems.append(QStringLiteral("%1: %2").arg(contact.values.fio, problem));
    }
    return writeVCard(contact, format == ExportFormat::VCard4 ? VCardVersion::V4 : VCardVersion::V3, revised);
}

void writeAll(const std::string& folder, QSaveFile& out, ExportFormat format, std::vector<std::int32_t> contactSlots,
              const QDateTime& revised, const std::function<void(int, int)>& progress, ExportResult& result) {
    contacts::ContactFile file(contacts::basePath(folder));
    if (contactSlots.empty()) {
        contactSlots = liveSlots(file);
    }
    if (format == ExportFormat::Csv) {
        out.write(csvHeader());
    }
    const int total = static_cast<int>(contactSlots.size());
    for (const std::int32_t slot : contactSlots) {
        const contacts::ContactRecord record = store::readRecord(file, slot);
        if (record.Deleted != 0) {
            continue; // freed by another copy of the program since the list was read
        }
        if (out.write(contactBytes(folder, slot, record, format, revised, result)) < 0) {
            return;
        }
        ++result.written;
        if (progress) {
            progress(result.written, total);
        }
    }
    file.close();
}

} // namespace

std::optional<ExportFormat> formatForPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("vcf") || suffix == QLatin1String("vcard")) {
        return ExportFormat::VCard3;
    }
    if (suffix == QLatin1String("csv")) {
        return ExportFormat::Csv;
    }
    return std::nullopt;
}

ExportResult exportContacts(const std::string& folder, const QString& path, ExportFormat format,
                            const std::vector<std::int32_t>& contactSlots, const QDateTime& revised,
                            const std::function<void(int done, int total)>& progress) {
    ExportResult result;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        result.failure = out.errorString();
        return result;
    }
    try {
        writeAll(folder, out, format, contactSlots, revised, progress, result);
    } catch (const std::exception& error) {
        out.cancelWriting();
        result.failure = platform::errorText(error);
        result.written = 0;
        return result;
    }
    if (!out.commit()) {
        result.failure = out.errorString();
        result.written = 0;
    }
    return result;
}

} // namespace interchange
