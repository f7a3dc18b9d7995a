#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace editor {

// The entry editor's data fields as the user sees them (Unicode; the fields only accept text that
// code page 1251 can hold).
struct EditorValues {
    QString fio;
    QString tel1;
    QString tel2;
    QString tel3;
    QString mail1;
    QString mail2;
    QString mail3;
    QStringList adrLines;
    QDate dataRojd;
};

} // namespace editor
