#include "XlsxObject.h"

namespace reports {

std::unique_ptr<Automation> XlsxObject::Function(const QString& member, const Args& args) {
    RequireRunning();
    if (auto result = OnFunction(member, args)) {
        return result;
    }
    Refuse(member + '(' + ArgsText(args) + ')');
}

std::unique_ptr<Automation> XlsxObject::Get(const QString& member, const Args& args) {
    RequireRunning();
    if (auto result = OnGet(member, args)) {
        return result;
    }
    Refuse(member + '[' + ArgsText(args) + ']');
}

void XlsxObject::Put(const QString& member, const Args& args, const Value& value) {
    RequireRunning();
    if (!OnPut(member, args, value)) {
        Refuse(member + " := " + ValueText(value));
    }
}

void XlsxObject::Procedure(const QString& member) {
    RequireRunning();
    if (!OnProcedure(member)) {
        Refuse(member + "()");
    }
}

std::unique_ptr<Automation> XlsxObject::OnFunction(const QString&, const Args&) {
    return nullptr;
}

std::unique_ptr<Automation> XlsxObject::OnGet(const QString&, const Args&) {
    return nullptr;
}

bool XlsxObject::OnPut(const QString&, const Args&, const Value&) {
    return false;
}

bool XlsxObject::OnProcedure(const QString&) {
    return false;
}

void XlsxObject::RequireRunning() const {
    if (state_->quit) {
        throw SpreadsheetError("the spreadsheet application has quit");
    }
}

void XlsxObject::Refuse(const QString& call) const {
    throw SpreadsheetError((QLatin1String(kind_) + " does not support " + call).toStdString());
}

// Case-insensitive comparison folds one character at a time, so names of another length never match,
// and the reports spell every member as the object model does: folding is left for the few other calls.
bool Is(const QString& member, const char* name) {
    const QLatin1String expected(name);
    if (member.size() != expected.size()) {
        return false;
    }
    return member == expected || member.compare(expected, Qt::CaseInsensitive) == 0;
}

void ExpectArgCount(const QString& member, const Args& args, std::size_t count) {
    if (args.size() != count) {
        throw SpreadsheetError(
            (member + " takes " + QString::number(count) + " argument(s), not " + QString::number(args.size()))
                .toStdString());
    }
}

std::int32_t IntValue(const QString& member, const Value& value, std::int32_t low, std::int32_t high) {
    const auto* number = std::get_if<std::int32_t>(&value);
    if (number == nullptr || *number < low || *number > high) {
        throw SpreadsheetError((member + ": " + ValueText(value) + " is not a number from " + QString::number(low) +
                                " to " + QString::number(high))
                                   .toStdString());
    }
    return *number;
}

bool BoolValue(const QString& member, const Value& value) {
    const auto* flag = std::get_if<AutoBool>(&value);
    if (flag == nullptr) {
        throw SpreadsheetError((member + ": " + ValueText(value) + " is not a Boolean").toStdString());
    }
    return *flag != AutoBool::False;
}

QString StringValue(const QString& member, const Value& value) {
    const auto* text = std::get_if<QString>(&value);
    if (text == nullptr) {
        throw SpreadsheetError((member + ": " + ValueText(value) + " is not a string").toStdString());
    }
    return *text;
}

} // namespace reports
