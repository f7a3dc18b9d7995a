/*
 * Parses freedesktop-style key files into groups of raw key values, and decodes string and list
 * values. readKeyFile feeds each line to addLine, which carries the current group name from call
 * to call. Values stay raw until a caller passes them through unescapeString or splitList;
 * splitList resolves only "\;" itself and leaves every other escape to unescapeString.
 */
#include "KeyFile.h"

#include <QFile>

namespace platform {
namespace {

constexpr qint64 kMaxKeyFileBytes = 1024 * 1024;

// Skips blank lines and # comments. Key lines before the first [group] header are dropped because
// group is still null, and so is a line with no '=' or one that starts with '='. For "Name = Calc"
// the key "Name" gets "Calc"; a later Name in the same group is not stored.
void addLine(const QString& line, QString& group, KeyGroups& groups) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
        return;
    }
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        group = trimmed.mid(1, trimmed.size() - 2);
        groups[group]; // an empty group still exists
        return;
    }
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals <= 0 || group.isNull()) {
        return;
    }
    KeyGroup& keys = groups[group];
    const QString key = trimmed.left(equals).trimmed();
    if (!keys.contains(key)) {
        keys.insert(key, trimmed.mid(equals + 1).trimmed());
    }
}

} // namespace

KeyGroups readKeyFile(const QString& path) {
    QFile file(path);
    // A file over 1 MiB is refused whole rather than cut, and the read below is capped at the same
    // size.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxKeyFileBytes) {
        return {};
    }
    KeyGroups groups;
    QString group;
    for (const QString& line : QString::fromUtf8(file.read(kMaxKeyFileBytes)).split(QLatin1Char('\n'))) {
        addLine(line, group, groups);
    }
    return groups;
}

QString unescapeString(const QString& raw) {
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar next = i + 1 < raw.size() ? raw[i + 1] : QChar();
        // A lone backslash at the very end has a null next character, so it is copied as it is.
        if (raw[i] != QLatin1Char('\\') || next.isNull()) {
            text.append(raw[i]);
            continue;
        }
        switch (next.unicode()) {
        case 's':
            text.append(QLatin1Char(' '));
            break;
        case 'n':
            text.append(QLatin1Char('\n'));
            break;
        case 't':
            text.append(QLatin1Char('\t'));
            break;
        case 'r':
            text.append(QLatin1Char('\r'));
            break;
        case '\\':
            text.append(QLatin1Char('\\'));
            break;
        // An unknown escape keeps both characters, so "\x" stays "\x", and the ++i below still
        // steps past the second one.
        default:
            text.append(raw[i]).append(next);
            break;
        }
        ++i;
    }
    return text;
}

QStringList splitList(const QString& raw) {
    QStringList items;
    QString item;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size()) {
            // Other escapes stay whole for unescapeString, so "\\;" ends an item after a backslash.
            if (raw[i + 1] == QLatin1Char(';')) {
                item.append(QLatin1Char(';'));
            } else {
                item.append(raw[i]).append(raw[i + 1]);
            }
            ++i;
        } else if (raw[i] == QLatin1Char(';')) {
            items.append(unescapeString(item));
            item.clear();
        } else {
            item.append(raw[i]);
        }
    }
    // The text after the last ';' is an item too. Empty items, as in "a;;b;", are removed
    // afterwards, which gives ["a","b"].
    items.append(unescapeString(item));
    items.removeAll(QString());
    return items;
}

} // namespace platform
