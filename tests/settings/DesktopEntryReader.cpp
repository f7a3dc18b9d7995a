/*
 * Parses desktop entry files for the settings tests. readEntryValue finds a key in the [Desktop
 * Entry] group and undoes the string-value escapes. splitExec turns an Exec line into a program
 * and its arguments in a single pass over the characters: quoted runs go to readQuoted, and each
 * finished argument then goes through expandPercent. Any refusal along the way makes the whole
 * result empty, never a partial list.
 */
#include "DesktopEntryReader.h"

#include <QFile>

namespace settings_test {
namespace {

QString unescapeStringValue(const QString& value) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash that ends the value is kept as it is.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case u's':
            text += u' ';
            break;
        case u'n':
            text += u'\n';
            break;
        case u't':
            text += u'\t';
            break;
        case u'r':
            text += u'\r';
            break;
        default:
            text += next; // "\\" and any escape this reader does not know
        }
    }
    return text;
}

bool isReservedOutsideQuotes(QChar c) {
    // Outside quotes, any one of these characters rejects the whole line.
    return QStringLiteral("\"'\\><~|&;$*?#()`").contains(c);
}

// "%%" becomes "%"; any other field code makes the argument unusable here.
std::optional<QString> expandPercent(const QString& argument) {
    QString text;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != u'%') {
            text += argument[i];
        } else if (i + 1 < argument.size() && argument[i + 1] == u'%') {
            text += u'%';
            ++i;
        } else {
            // Any % not followed by another %, including a trailing %, counts as a field code.
            return std::nullopt;
        }
    }
    return text;
}

// The quoted argument starting after the quote at `i`; `i` ends on the closing quote.
std::optional<QString> readQuoted(const QString& exec, qsizetype& i) {
    QString argument;
    // Starts one past the opening quote. On success, i is left on the closing quote, and the
    // caller's loop then steps past it.
    for (++i; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u'"') {
            return argument;
        }
        if (c == u'`' || c == u'$') {
            return std::nullopt; // a launcher that hands the line to a shell would expand these
        }
        if (c == u'\\') {
            if (i + 1 == exec.size() || !QStringLiteral("\"`$\\").contains(exec[i + 1])) {
                return std::nullopt;
            }
            ++i;
        }
        argument += exec[i];
    }
    // The line ended before the closing quote.
    return std::nullopt;
}

} // namespace

std::optional<QString> readEntryValue(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    bool inGroup = false;
    for (const QString& line : lines) {
        if (line.startsWith(u'[')) {
            // Each header line resets the flag, so keys in later groups are ignored; within the
            // group, the first matching line wins.
            inGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // equals > 0 skips lines that begin with '='. The key is compared after trimming, so "Exec
        // = x" matches "Exec".
        if (inGroup && equals > 0 && line.left(equals).trimmed() == key) {
            QString value = line.mid(equals + 1);
            while (value.startsWith(u' ') || value.startsWith(u'\t')) {
                value.remove(0, 1); // only blanks before the value are ignored; a path may end in one
            }
            return unescapeStringValue(value);
        }
    }
    return std::nullopt;
}

std::optional<QStringList> splitExec(const QString& exec) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // Runs of spaces separate arguments, and only a space splits; a tab stays inside the
        // argument.
        if (c == u' ') {
            if (inArgument) {
                arguments.append(current);
            }
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            const auto quoted = readQuoted(exec, i);
            if (!quoted) {
                return std::nullopt;
            }
            // A quoted part joins the text around it without a break: a"b c"d gives the single
            // argument "ab cd". Even "" yields an empty argument, because inArgument is set.
            current += *quoted;
            inArgument = true;
        } else if (isReservedOutsideQuotes(c)) {
            return std::nullopt;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments.append(current);
    }
    // Expansion runs after splitting, so "%%" inside quotes also becomes "%".
    for (QString& argument : arguments) {
        const auto expanded = expandPercent(argument);
        if (!expanded) {
            return std::nullopt;
        }
        argument = *expanded;
    }
    return arguments;
}

} // namespace settings_test
