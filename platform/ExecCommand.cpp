/*
 * Turns a desktop entry's Exec value into a program and its arguments for one file, and finds
 * program files. splitExec cuts the value into words, honouring double quotes and the four escapes
 * allowed inside them. commandForFile then passes each word through appendWord and expandWord,
 * which share one Expansion recording whether a file code has appeared yet. The first word that
 * carries a file gets beforeFile put in front of it; when no word does, beforeFile and the path go
 * at the end. findProgram resolves the first word to an executable file.
 */
#include "ExecCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace platform {
namespace {

// Only space, tab and newline split words.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

bool isQuotedEscape(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\');
}

// What one field code stands for inside a word.
struct Expansion {
    // A reference: the Expansion must not outlive the entry it was built from.
    const DesktopEntry& entry;
    QString path;
    QString url;
    // Set by the first file code in any word and never cleared, so later words with %f still
    // expand but get no second beforeFile.
    bool fileUsed = false;
};

bool isFileCode(QChar code) {
    return QStringLiteral("fFuU").contains(code);
}

bool isDeprecatedCode(QChar code) {
    return QStringLiteral("dDnNvm").contains(code);
}

// False for a code the rules do not know, or a '%' that ends the word.
bool expandWord(const QString& word, Expansion& expansion, QString& expanded, bool& dropped) {
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word[i] != QLatin1Char('%')) {
            expanded.append(word[i]);
            continue;
        }
        // A '%' at the very end of a word is refused.
        if (++i == word.size()) {
            return false;
        }
        const QChar code = word[i];
        if (code == QLatin1Char('%')) {
            expanded.append(code);
        } else if (isFileCode(code)) {
            // The list codes %F and %U also give only the one file.
            const bool asUrl = code == QLatin1Char('u') || code == QLatin1Char('U');
            expanded.append(asUrl ? expansion.url : expansion.path);
            expansion.fileUsed = true;
        } else if (code == QLatin1Char('i')) {
            expanded.append(expansion.entry.icon);
        } else if (code == QLatin1Char('c')) {
            expanded.append(expansion.entry.name);
        } else if (code == QLatin1Char('k')) {
            expanded.append(expansion.entry.path);
        } else if (isDeprecatedCode(code)) {
            dropped = true;
        } else {
            return false;
        }
    }
    return true;
}

// The place for `beforeFile`: in front of the file's word, or of a Flatpak marker right before it.
qsizetype fileInsertionPoint(const QStringList& arguments) {
    // Counted on the words built so far, before the file's word is added: ["flatpak", "run",
    // "org.app", "@@u"] gives 3, so beforeFile lands before "@@u".
    const bool marker = !arguments.isEmpty() && arguments.last().startsWith(QLatin1String("@@"));
    return arguments.size() - (marker ? 1 : 0);
}

bool appendWord(const QString& word, Expansion& expansion, const QStringList& beforeFile, QStringList& words) {
    // Only a word that is exactly %i becomes two words, or none without an icon; inside a longer
    // word expandWord puts the bare icon.
    if (word == QLatin1String("%i")) {
        if (!expansion.entry.icon.isEmpty()) {
            words << QStringLiteral("--icon") << expansion.entry.icon;
        }
        return true;
    }
    const bool fileBefore = expansion.fileUsed;
    QString expanded;
    bool dropped = false;
    if (!expandWord(word, expansion, expanded, dropped)) {
        return false;
    }
    // True only for the first word that carries a file.
    if (expansion.fileUsed && !fileBefore) {
        const qsizetype at = fileInsertionPoint(words);
        for (qsizetype i = 0; i < beforeFile.size(); ++i) {
            words.insert(at + i, beforeFile[i]);
        }
    }
    // A word made only of deprecated codes disappears, but an empty quoted word "" stays as an
    // empty argument.
    if (!(dropped && expanded.isEmpty())) {
        words.append(expanded);
    }
    return true;
}

} // namespace

// Example: prog "my \"x\" y" %f gives ["prog", "my "x" y", "%f"]; quotes in the middle of a word
// join it, so a""b gives "ab".
std::optional<QStringList> splitExec(const QString& exec) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // A backslash is an escape only inside quotes and only before the four characters; any
        // other backslash is kept.
        if (quoted && c == QLatin1Char('\\') && i + 1 < exec.size() && isQuotedEscape(exec[i + 1])) {
            word.append(exec[++i]);
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            // Setting inWord here makes "" produce an empty word.
            inWord = true;
        } else if (!quoted && isBlank(c)) {
            if (inWord) {
                words.append(word);
            }
            word.clear();
            inWord = false;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    if (inWord) {
        words.append(word);
    }
    return words;
}

std::optional<LaunchCommand> commandForFile(const DesktopEntry& entry, const QString& filePath,
                                            const QStringList& beforeFile) {
    const std::optional<QStringList> words = splitExec(entry.exec);
    if (!words || words->isEmpty()) {
        return std::nullopt;
    }
    Expansion expansion{entry, filePath, QString::fromLatin1(QUrl::fromLocalFile(filePath).toEncoded())};
    QStringList expanded;
    for (const QString& word : *words) {
        if (!appendWord(word, expansion, beforeFile, expanded)) {
            return std::nullopt;
        }
    }
    if (!expansion.fileUsed) {
        expanded << beforeFile << filePath;
    }
    // An empty first word, such as the one Exec "" x leaves, cannot name a program.
    if (expanded.isEmpty() || expanded.first().isEmpty()) {
        return std::nullopt;
    }
    const QString program = expanded.takeFirst();
    return LaunchCommand{program, expanded};
}

// An absolute path must be an executable regular file; a bare name is searched in PATH by
// QStandardPaths::findExecutable.
QString findProgram(const QString& program) {
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable() ? program : QString();
    }
    if (program.isEmpty() || program.contains(QLatin1Char('/'))) {
        return {};
    }
    return QStandardPaths::findExecutable(program);
}

} // namespace platform
