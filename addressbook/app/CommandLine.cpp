/*
 * Runs the address book's commands from the command line, with no window. isCommandLineRun looks
 * at the raw arguments to decide whether this path applies at all. runCommandLine then has
 * describe fill a QCommandLineParser, checks that exactly one command was given with the right
 * positional arguments, and hands off to importFiles, exportFile or runSync. Every summary and
 * error goes to standard error, and only help and version go to standard output. Usage errors end
 * with status 2, incomplete or failed work with 1 (thrown exceptions included), and full success
 * with 0.
 */
#include "CommandLine.h"

#include "ContactStore.h"
#include "DataFolder.h"
#include "DecoderSetup.h"
#include "ErrorText.h"
#include "ExportRun.h"
#include "FirstStart.h"
#include "ImportRun.h"
#include "MagickPhotoImporter.h"
#include "SecretStore.h"
#include "SyncCommandLine.h"
#include "TextRules.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <unordered_set>

namespace app {
namespace {

// Exit status when everything that was asked for was done.
constexpr int kDone = 0;
// Exit status when the command ran but some part failed, such as a skipped contact, a missing
// photo or a thrown error.
constexpr int kNotAllDone = 1;
// Exit status for arguments that name no valid command; nothing is touched in the book.
constexpr int kUsageError = 2;

// Exact arguments that switch to the windowless run. --export is also matched in its
// "--export=FILE" form by isCommandLineRun.
const QStringList kOptions{"--import", "--export", "--vcard4",   "--sync",    "--sync-setup",
                           "--help",   "-h",       "--help-all", "--version", "-v"};
// Options Qt itself takes for the window; they start the window as before. X11's "-sync" is not among
// them: "--sync" is the book's sync.
const QStringList kWindowSystemOptions{"platform",      "platformpluginpath",
                                       "platformtheme", "plugin",
                                       "display",       "style",
                                       "stylesheet",    "session",
                                       "reverse",       "widgetcount",
                                       "geometry",      "title",
                                       "name",          "visual",
                                       "ncols",         "cmap",
                                       "nograb",        "dograb"};

void printError(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputs("\n", stderr);
}

void printOut(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputs("\n", stdout);
}

// Collects the normalized name of every stored record. The first callback reserves room for the
// count the store expects, and the progress callback is ignored.
std::unordered_set<std::string> namesInBook(const std::string& folder) {
    std::unordered_set<std::string> names;
    store::loadList(
        folder, [&](std::size_t expected) { names.reserve(expected); }, [](int) {},
        [&](store::ListedRecord record) { names.insert(contacts::normalizeFIO(record.fio)); });
    return names;
}

// If the decoder setup or the importer creation throws, the error is printed and null is returned,
// so importVCardFiles receives no photo importer instead of the import being abandoned.
std::unique_ptr<picture::PhotoImporter> lockedDownImporter() {
    try {
        photoimport::initializePhotoDecoder();
        return photoimport::createPhotoImporter();
    } catch (const std::exception& error) {
        printError(platform::errorText(error));
        return nullptr;
    }
}

int importFiles(const QStringList& files, const std::string& folder) {
    // Import may be the first use of the book, so the folder and its files are made before the
    // existing names are read.
    contacts::createDataFolder(folder);
    contacts::createMissingFiles(folder);
    const std::unordered_set<std::string> names = namesInBook(folder);
    const std::unique_ptr<picture::PhotoImporter> photos = lockedDownImporter();
    interchange::ImportHooks hooks;
    // The lambda holds names by reference; this is valid because importVCardFiles runs entirely
    // within this function.
    hooks.alreadyInBook = [&names](const std::string& normalized) { return names.contains(normalized); };
    const interchange::ImportSummary summary = interchange::importVCardFiles(folder, files, photos.get(), hooks);
    printError(summary.text());
    return summary.everythingDone() ? kDone : kNotAllDone;
}

int exportFile(const QString& path, bool version4, const std::string& folder) {
    // The format is chosen from the file extension. Anything other than .vcf or .csv is a usage
    // error, before the book is checked.
    std::optional<interchange::ExportFormat> format = interchange::formatForPath(path);
    if (!format) {
        printError(QStringLiteral("Vellumar: файл для экспорта должен называться *.vcf или *.csv: %1").arg(path));
        return kUsageError;
    }
    // --vcard4 only changes vCard output. For example, "book.vcf --vcard4" writes VCard4, while
    // "book.csv --vcard4" stays CSV.
    if (version4 && *format == interchange::ExportFormat::VCard3) {
        format = interchange::ExportFormat::VCard4;
    }
    // Unlike import, export never creates the book. With no book there is nothing to export, and
    // the result is status 1, not an empty file.
    if (!store::bookExists(folder)) {
        printError(QStringLiteral("Vellumar: книжки ещё нет, экспортировать нечего"));
        return kNotAllDone;
    }
    const interchange::ExportResult result =
        interchange::exportContacts(folder, path, *format, {}, QDateTime::currentDateTimeUtc());
    if (!result.failure.isEmpty()) {
        printError(QStringLiteral("Vellumar: файл %1 не записан: %2").arg(path, result.failure));
        return kNotAllDone;
    }
    printError(QStringLiteral("Экспортировано контактов: %1.").arg(result.written));
    for (const QString& problem : result.photoProblems) {
        printError(QStringLiteral("  без фотографии: ") + problem);
    }
    // The file was written, but each contact exported without its photo still makes the status 1.
    return result.photoProblems.isEmpty() ? kDone : kNotAllDone;
}

// One line of standard input, without its line end; nothing at the end of the input.
std::optional<QString> readStdinLine() {
    std::string line;
    if (!std::getline(std::cin, line)) {
        return std::nullopt;
    }
    // Drops the carriage return of a CR LF line end, so a password piped from a Windows-style file
    // has no trailing CR.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

int runSync(const QCommandLineParser& parser, const std::string& folder) {
    std::unique_ptr<platform::SecretStore> secrets;
    // The secret store is created only when the sync code first asks for it, and then reused.
    // secrets lives in this function, so the reference the lambda returns stays valid through both
    // run calls.
    syncwindow::SyncCommandContext context{syncwindow::realSyncServices(),
                                           [&secrets]() -> platform::SecretStore& {
                                               if (!secrets) {
                                                   secrets = platform::createSecretStore();
                                               }
                                               return *secrets;
                                           },
                                           &readStdinLine, &printError};
    const bool fromStdin = parser.isSet(QStringLiteral("password-stdin"));
    contacts::createDataFolder(folder);
    contacts::createMissingFiles(folder);
    // runCommandLine lets only one of sync and sync-setup through, so reaching the code below
    // means sync-setup.
    if (parser.isSet(QStringLiteral("sync"))) {
        return syncwindow::runSyncCommand(folder, fromStdin, context);
    }
    const QStringList arguments = parser.positionalArguments();
    // The fingerprint may be written with colons. For example, "AB:CD" becomes "ABCD", which gives
    // the bytes 0xAB 0xCD. A missing option gives an empty array.
    const QByteArray pinned =
        QByteArray::fromHex(parser.value(QStringLiteral("certificate-sha256")).remove(':').toLatin1());
    // Argument 0 is the server, read with QUrl::fromUserInput so that a bare host name is
    // accepted, and argument 1 is the user. Without --address-book the URL is empty.
    const syncwindow::SyncSetupRequest request{QUrl::fromUserInput(arguments.value(0)), arguments.value(1),
                                               QUrl(parser.value(QStringLiteral("address-book"))), pinned, fromStdin};
    return syncwindow::runSyncSetup(folder, request, context);
}

void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Записная книжка. Без параметров открывает окно; с параметрами работает без окна, с той же книжкой."));
    parser.addOption({QStringLiteral("import"), QStringLiteral("Добавить в книжку контакты из файлов vCard (.vcf).")});
    parser.addOption({QStringLiteral("export"),
                      QStringLiteral("Записать все контакты в файл: .vcf (vCard 3.0) или .csv, по расширению."),
                      QStringLiteral("ФАЙЛ")});
    parser.addOption({QStringLiteral("vcard4"), QStringLiteral("Экспорт в vCard 4.0 вместо 3.0.")});
    parser.addOption({QStringLiteral("sync-setup"),
                      QStringLiteral("Настроить синхронизацию с сервером CardDAV: АДРЕС ПОЛЬЗОВАТЕЛЬ. Находит адресную "
                                     "книгу, сохраняет учётную запись и пароль.")});
    parser.addOption({QStringLiteral("address-book"),
                      QStringLiteral("Для --sync-setup: какую адресную книгу взять, когда их на сервере несколько."),
                      QStringLiteral("АДРЕС")});
    parser.addOption({QStringLiteral("certificate-sha256"),
                      QStringLiteral("Для --sync-setup: доверять сертификату сервера с этим отпечатком SHA-256."),
                      QStringLiteral("ОТПЕЧАТОК")});
    parser.addOption({QStringLiteral("sync"), QStringLiteral("Синхронизировать книжку с сервером; итоги — в stderr.")});
    parser.addOption({QStringLiteral("password-stdin"),
                      QStringLiteral("Взять пароль из первой строки стандартного входа, а не из хранилища паролей.")});
    parser.addPositionalArgument(QStringLiteral("ФАЙЛЫ"), QStringLiteral("Файлы vCard для --import."),
                                 QStringLiteral("[ФАЙЛЫ…]"));
    parser.addHelpOption();
    parser.addVersionOption();
}

} // namespace

// Works on the raw argv, because it is asked before any QCoreApplication or QApplication exists.
bool isCommandLineRun(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (kOptions.contains(argument) || argument.startsWith(QLatin1String("--export="))) {
            return true;
        }
        // Any other long option is ours to refuse, except the window system's own (--platform, --style...).
        const QString name = argument.mid(2).section(QLatin1Char('='), 0, 0);
        if (argument.startsWith(QLatin1String("--")) && !kWindowSystemOptions.contains(name) &&
            !name.startsWith(QLatin1String("qwindow"))) {
            return true;
        }
    }
    return false;
}

int runCommandLine(const QStringList& arguments, const std::string& folder) {
    QCommandLineParser parser;
    describe(parser);
    // An unknown option or a missing option value fails here with status 2, before any command is
    // considered.
    if (!parser.parse(arguments)) {
        printError(QStringLiteral("Vellumar: ") + parser.errorText());
        return kUsageError;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        printOut(parser.helpText());
        return kDone;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        printOut(QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion());
        return kDone;
    }
    const bool syncing = parser.isSet(QStringLiteral("sync"));
    const bool settingUp = parser.isSet(QStringLiteral("sync-setup"));
    if (syncing || settingUp) {
        const bool otherCommand = parser.isSet(QStringLiteral("import")) || parser.isSet(QStringLiteral("export"));
        // Setup needs exactly the address and the user, and sync needs no positional argument at
        // all. For example, "--sync a.vcf" or "--sync-setup host" is a usage error.
        if (otherCommand || (syncing && settingUp) || parser.positionalArguments().size() != (settingUp ? 2 : 0)) {
            printError(QStringLiteral("Vellumar: укажите либо --sync-setup АДРЕС ПОЛЬЗОВАТЕЛЬ, либо --sync "
                                      "(подробнее: --help)"));
            return kUsageError;
        }
        try {
            return runSync(parser, folder);
        } catch (const std::exception& error) {
            printError(QStringLiteral("Vellumar: ") + platform::errorText(error));
            return kNotAllDone;
        }
    }
    const bool importing = parser.isSet(QStringLiteral("import"));
    const bool exporting = parser.isSet(QStringLiteral("export"));
    // Equality covers both neither and both. For example, "--vcard4" alone, or "--import a.vcf
    // --export b.vcf", is refused. Import needs files, and export takes none besides its own
    // value.
    if (importing == exporting || (importing && parser.positionalArguments().isEmpty()) ||
        (exporting && !parser.positionalArguments().isEmpty())) {
        printError(QStringLiteral("Vellumar: укажите либо --import ФАЙЛЫ…, либо --export ФАЙЛ (подробнее: --help)"));
        return kUsageError;
    }
    try {
        // Whatever the import or export throws is reported as status 1, not as a crash.
        return importing
                   ? importFiles(parser.positionalArguments(), folder)
                   : exportFile(parser.value(QStringLiteral("export")), parser.isSet(QStringLiteral("vcard4")), folder);
    } catch (const std::exception& error) {
        printError(QStringLiteral("Vellumar: ") + platform::errorText(error));
        return kNotAllDone;
    }
}

} // namespace app
