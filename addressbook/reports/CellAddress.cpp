#include "CellAddress.h"

#include <QRegularExpression>

#include <algorithm>

namespace reports {
namespace {

std::int32_t ColumnNumber(const QString& letters) {
    std::int32_t column = 0;
    for (const QChar letter : letters) {
        column = column * 26 + (letter.unicode() - 'A' + 1);
    }
    return column;
}

bool InBounds(std::int32_t row, std::int32_t column) {
    return row >= 1 && row <= kMaxRow && column >= 1 && column <= kMaxColumn;
}

} // namespace

QString ColumnLetters(std::int32_t column) {
    QString letters;
    for (std::int32_t rest = column; rest > 0; rest = (rest - 1) / 26) {
        letters.prepend(QChar('A' + (rest - 1) % 26));
    }
    return letters;
}

QString CellName(std::int32_t column, std::int32_t row) {
    return ColumnLetters(column) + QString::number(row);
}

QString RangeName(std::int32_t firstColumn, std::int32_t firstRow, std::int32_t lastColumn, std::int32_t lastRow) {
    return CellName(firstColumn, firstRow) + ':' + CellName(lastColumn, lastRow);
}

std::optional<CellRect> ParseRange(const QString& address) {
    static const QRegularExpression pattern(
        QStringLiteral("^([A-Z]{1,3})([1-9][0-9]{0,6})(?::([A-Z]{1,3})([1-9][0-9]{0,6}))?$"));
    const QRegularExpressionMatch match = pattern.match(address.toUpper());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const std::int32_t row1 = match.captured(2).toInt();
    const std::int32_t column1 = ColumnNumber(match.captured(1));
    const bool single = match.captured(3).isEmpty();
    const std::int32_t row2 = single ? row1 : match.captured(4).toInt();
    const std::int32_t column2 = single ? column1 : ColumnNumber(match.captured(3));
    if (!InBounds(row1, column1) || !InBounds(row2, column2)) {
        return std::nullopt;
    }
    return CellRect{std::min(row1, row2), std::min(column1, column2), std::max(row1, row2), std::max(column1, column2)};
}

} // namespace reports
