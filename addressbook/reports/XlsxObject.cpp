/*
 * Gives every model object one shape for calls. Each of the four public entry points first refuses
 * everything once the shared state says the application quit, then hands the member to a virtual
 * hook, and throws SpreadsheetError naming the object and the call when the hook declines.
 * Subclasses override only the hooks for members they know. The free helpers compare member names
 * and check argument counts and value kinds, each throwing SpreadsheetError that names the member.
 */
#include "XlsxObject.h"

namespace reports {

std::unique_ptr<Automation> XlsxObject::Function(const QString& member, const Args& args) {
    requireRunning();
    if (auto result = onFunction(member, args)) {
        return result;
    }
    // refuse never returns, so no return follows. The message writes a function call with
    // parentheses and a get with brackets, so the two can be told apart.
    refuse(member + '(' + argsText(args) + ')');
}

std::unique_ptr<Automation> XlsxObject::get(const QString& member, const Args& args) {
    requireRunning();
    if (auto result = onGet(member, args)) {
        return result;
    }
    refuse(member + '[' + argsText(args) + ']');
}

void XlsxObject::put(const QString& member, const Args& args, const Value& value) {
    requireRunning();
    if (!onPut(member, args, value)) {
        // The message shows the value being assigned, so a refused put names both the member and
        // what was offered.
        refuse(member + " := " + valueText(value));
    }
}

void XlsxObject::procedure(const QString& member) {
    requireRunning();
    if (!onProcedure(member)) {
        refuse(member + "()");
    }
}

// The defaults decline every member, so a subclass answers only what it overrides.
std::unique_ptr<Automation> XlsxObject::onFunction(const QString&, const Args&) {
    return nullptr;
}

std::unique_ptr<Automation> XlsxObject::onGet(const QString&, const Args&) {
    return nullptr;
}

bool XlsxObject::onPut(const QString&, const Args&, const Value&) {
    return false;
}

bool XlsxObject::onProcedure(const QString&) {
    return false;
}

void XlsxObject::requireRunning() const {
    // Checked before any hook, so an object kept after quit is set cannot change the sheet.
    if (state_->quit) {
        throw SpreadsheetError("the spreadsheet application has quit");
    }
}

void XlsxObject::refuse(const QString& call) const {
    throw SpreadsheetError((QLatin1String(kind_) + " does not support " + call).toStdString());
}

// Case-insensitive comparison folds one character at a time, so names of another length never match,
// and the reports spell every member as the object model does: folding is left for the few other calls.
bool is(const QString& member, const char* name) {
    const QLatin1String expected(name);
    if (member.size() != expected.size()) {
        return false;
    }
    return member == expected || member.compare(expected, Qt::CaseInsensitive) == 0;
}

void expectArgCount(const QString& member, const Args& args, std::size_t count) {
    if (args.size() != count) {
        throw SpreadsheetError(
            (member + " takes " + QString::number(count) + " argument(s), not " + QString::number(args.size()))
                .toStdString());
    }
}

std::int32_t intValue(const QString& member, const Value& value, std::int32_t low, std::int32_t high) {
    const auto* number = std::get_if<std::int32_t>(&value);
    // A value of another kind fails with the same message as a number out of range.
    if (number == nullptr || *number < low || *number > high) {
        throw SpreadsheetError((member + ": " + valueText(value) + " is not a number from " + QString::number(low) +
                                " to " + QString::number(high))
                                   .toStdString());
    }
    return *number;
}

bool boolValue(const QString& member, const Value& value) {
    const auto* flag = std::get_if<AutoBool>(&value);
    if (flag == nullptr) {
        throw SpreadsheetError((member + ": " + valueText(value) + " is not a Boolean").toStdString());
    }
    // Any AutoBool other than False counts as true.
    return *flag != AutoBool::False;
}

QString stringValue(const QString& member, const Value& value) {
    const auto* text = std::get_if<QString>(&value);
    if (text == nullptr) {
        throw SpreadsheetError((member + ": " + valueText(value) + " is not a string").toStdString());
    }
    return *text;
}

} // namespace reports
