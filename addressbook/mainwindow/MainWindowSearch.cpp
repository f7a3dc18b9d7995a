#include "ContactListModel.h"
#include "MainWindow.h"

#include "Cp1251.h"
#include "TextRules.h"

#include <QLineEdit>

#include <optional>

namespace mainwindow {
namespace {

// The 1251 bytes of a text; a character outside the code page can match no stored name.
std::optional<std::string> bytesOf(const QString& text) {
    try {
        return contacts::toCp1251(text.toStdU16String());
    } catch (const contacts::Cp1251Error&) {
        return std::nullopt;
    }
}

} // namespace

void MainWindow::findByPrefix(const QString& text, int lastRow) {
    const std::optional<std::string> bytes = bytesOf(text);
    if (!bytes) {
        return;
    }
    const std::string prefix = contacts::lower1251(contacts::trim1251(*bytes));
    if (listModel_->count() == 0 || prefix.empty()) {
        return;
    }
    const int row = listModel_->findPrefix(prefix, lastRow);
    if (row >= 0) {
        selectRow(row);
        scrollToSelected();
    }
}

bool MainWindow::isDuplicateName(const QString& fio) {
    duplicateName_ = false;
    const std::optional<std::string> bytes = bytesOf(fio);
    if (!bytes) {
        return duplicateName_; // no listed name can hold a character the code page lacks
    }
    const std::string candidate = contacts::normalizeFIO(*bytes);
    if (listModel_->hasNormalizedName(candidate)) {
        messages_.information(QStringLiteral("Такая запись уже существует!"));
        duplicateName_ = true;
    }
    return duplicateName_;
}

void MainWindow::searchKeyReleased() {
    findByPrefix(searchField_->text());
}

} // namespace mainwindow
