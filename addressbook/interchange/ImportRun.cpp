#include "ImportRun.h"

#include "CardContact.h"
#include "CardPhoto.h"
#include "ContactStore.h"
#include "ErrorText.h"
#include "RecordValues.h"
#include "TextRules.h"
#include "VCardParser.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <vector>

namespace interchange {
namespace {

// Far more than any phone's export of thousands of contacts with photos; a larger file is no address book.
constexpr qint64 kMaxFileBytes = 512LL << 20;

struct FileCards {
    QString name;
    QByteArray bytes;
    int cards = 0;
};

std::optional<QByteArray> readWhole(const QString& path, ImportSummary& summary) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        summary.fileProblems.append(QStringLiteral("%1: файл не открывается (%2)").arg(name, file.errorString()));
        return std::nullopt;
    }
    if (file.size() > kMaxFileBytes) {
        summary.fileProblems.append(QStringLiteral("%1: файл слишком велик для адресной книги").arg(name));
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        summary.fileProblems.append(QStringLiteral("%1: файл не читается (%2)").arg(name, file.errorString()));
        return std::nullopt;
    }
    return bytes;
}

// Reads the files and passes over their cards once before any is stored: how many there are, for the
// progress, and what is wrong in them, for the summary. The cards themselves are made one at a time as
// they are stored, so a file of thousands is never held as cards all at once.
std::vector<FileCards> readFiles(const QStringList& paths, ImportSummary& summary) {
    std::vector<FileCards> files;
    for (const QString& path : paths) {
        std::optional<QByteArray> bytes = readWhole(path, summary);
        if (!bytes) {
            continue;
        }
        FileCards file{QFileInfo(path).fileName(), std::move(*bytes)};
        VCardReader reader(file.bytes);
        while (reader.skip()) {
            ++file.cards;
        }
        for (const ParseProblem& problem : reader.problems()) {
            summary.fileProblems.append(QStringLiteral("%1: %2").arg(file.name, problem.text));
        }
        files.push_back(std::move(file));
    }
    return files;
}

QString notesText(const QList<FieldNote>& notes) {
    QStringList parts;
    for (const FieldNote& note : notes) {
        parts.append(QStringLiteral("%1 — %2").arg(note.field, note.reason));
    }
    return parts.join(QStringLiteral("; "));
}

class CardImporter {
public:
    // `cards`: how many the files hold, so that the names seen are hashed into room taken once.
    CardImporter(const std::string& folder, picture::PhotoImporter* photos, const ImportHooks& hooks,
                 ImportSummary& summary, int cards)
        : folder_(folder), photos_(photos), hooks_(hooks), summary_(summary) {
        addedNames_.reserve(static_cast<std::size_t>(cards));
        pending_.reserve(std::min(static_cast<std::size_t>(cards), kContactsPerWrite));
    }

    void import(const VCard& card, const QString& fileName) {
        ++summary_.cards;
        CardContact contact = contactFromCard(card);
        const QString who = contact.name.isEmpty()
                                ? QStringLiteral("карточка в строке %1 файла %2").arg(card.line).arg(fileName)
                                : contact.name;
        if (contact.skipped) {
            summary_.skipped.append({who, notesText(contact.notes)});
            return;
        }
        const std::string normalized = contacts::normalizeFIO(store::toBytes(contact.values.fio));
        if (addedNames_.contains(normalized) || (hooks_.alreadyInBook && hooks_.alreadyInBook(normalized))) {
            summary_.duplicates.append(who);
            return;
        }
        std::optional<picture::Picture> photo;
        if (contact.photo) {
            CardPhotoResult result = photoFromCard(*contact.photo, photos_);
            photo = std::move(result.picture);
            if (!result.problem.isEmpty()) {
                contact.notes.append({QStringLiteral("Фотография"), result.problem});
            }
        }
        pendingPhotos_ += photo ? 1 : 0;
        pending_.push_back({store::recordFromValues(contact.values), std::move(photo)});
        pendingNotes_.push_back({who, notesText(contact.notes)});
        addedNames_.insert(normalized);
        if (pending_.size() >= kContactsPerWrite || pendingPhotos_ >= kPhotosPerWrite) {
            flush();
        }
    }

    // Stores the contacts read so far. Until then they are only counted as read.
    void flush() {
        store::addContacts(folder_, pending_, [&](std::size_t index, std::int32_t slot) {
            // Counted as each record is written, so a write that fails half-way still counts those before it.
            ++summary_.added;
            if (!pendingNotes_[index].text.isEmpty()) {
                summary_.leftOut.append(pendingNotes_[index]);
            }
            if (hooks_.listed) {
                hooks_.listed(slot, pending_[index].record.FIO);
            }
        });
        pending_.clear();
        pendingNotes_.clear();
        pendingPhotos_ = 0;
    }

private:
    // A write of many contacts at once spares a sync per contact; the photos, each some ten kilobytes
    // decoded, bound how much waits in memory.
    static constexpr std::size_t kContactsPerWrite = 4096;
    static constexpr std::size_t kPhotosPerWrite = 64;

    const std::string& folder_;
    picture::PhotoImporter* photos_;
    const ImportHooks& hooks_;
    ImportSummary& summary_;
    std::unordered_set<std::string> addedNames_; // looked up once a card: hashed rather than ordered
    std::vector<store::NewContact> pending_;
    QList<SummaryLine> pendingNotes_;
    std::size_t pendingPhotos_ = 0;
};

void appendSection(QStringList& lines, const QString& heading, const QList<SummaryLine>& entries) {
    if (entries.isEmpty()) {
        return;
    }
    lines.append(heading.arg(entries.size()));
    for (const SummaryLine& entry : entries) {
        lines.append(QStringLiteral("  %1: %2").arg(entry.contact, entry.text));
    }
}

// Runs one step of the import; a failure to read or write ends the import and is in the summary.
template <typename Step> bool importStep(ImportSummary& summary, Step step) {
    try {
        step();
    } catch (const std::exception& error) {
        summary.failure = platform::errorText(error);
        return false;
    }
    return true;
}

} // namespace

bool ImportSummary::everythingDone() const {
    return !cancelled && failure.isEmpty() && skipped.isEmpty() && leftOut.isEmpty() && fileProblems.isEmpty();
}

QString ImportSummary::text() const {
    QStringList lines;
    lines.append(QStringLiteral("Прочитано карточек: %1. Добавлено контактов: %2.").arg(cards).arg(added));
    if (!duplicates.isEmpty()) {
        lines.append(QStringLiteral("Уже есть в книжке, не добавлены (%1):").arg(duplicates.size()));
        for (const QString& name : duplicates) {
            lines.append(QStringLiteral("  ") + name);
        }
    }
    appendSection(lines, QStringLiteral("Не добавлены (%1):"), skipped);
    appendSection(lines, QStringLiteral("Добавлены без части данных (%1):"), leftOut);
    if (!fileProblems.isEmpty()) {
        lines.append(QStringLiteral("Не прочитано (%1):").arg(fileProblems.size()));
        for (const QString& problem : fileProblems) {
            lines.append(QStringLiteral("  ") + problem);
        }
    }
    if (cancelled) {
        lines.append(QStringLiteral("Импорт прерван: контакты до этого места добавлены."));
    }
    if (!failure.isEmpty()) {
        lines.append(QStringLiteral("Импорт остановлен: ") + failure);
    }
    return lines.join(QLatin1Char('\n'));
}

ImportSummary importVCardFiles(const std::string& folder, const QStringList& paths, picture::PhotoImporter* photos,
                               const ImportHooks& hooks) {
    ImportSummary summary;
    const std::vector<FileCards> files = readFiles(paths, summary);
    int total = 0;
    for (const FileCards& file : files) {
        total += file.cards;
    }
    CardImporter importer(folder, photos, hooks, summary, total);
    int done = 0;
    for (const FileCards& file : files) {
        VCardReader reader(file.bytes);
        VCard card; // one card's room serves every card of the file
        while (reader.nextInto(card)) {
            if (hooks.cancelRequested && hooks.cancelRequested()) {
                summary.cancelled = true;
                break;
            }
            if (!importStep(summary, [&] { importer.import(card, file.name); })) {
                return summary;
            }
            if (hooks.progress) {
                hooks.progress(++done, total);
            }
        }
        if (summary.cancelled) {
            break;
        }
    }
    // Every card counted as done so far is stored, also when the user stopped the import.
    importStep(summary, [&] { importer.flush(); });
    return summary;
}

} // namespace interchange
