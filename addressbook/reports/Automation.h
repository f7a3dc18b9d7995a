#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

namespace reports {

// An automation Boolean: true has all bits set, as the spreadsheet's object model expects.
enum class AutoBool : std::int16_t { False = 0, True = -1 };

// The three kinds of value the reports pass: 32-bit integers, automation Booleans and strings.
using Value = std::variant<std::int32_t, AutoBool, QString>;
using Args = std::vector<Value>;

// A spreadsheet call that was refused (unknown member, bad argument, the file could not be written).
class SpreadsheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The finished report could not be written where the user's application would open it (no temporary
// folder, no room, no right to write there). Carries the system's description of why; unlike the other
// errors of a report it is told to the user, who would otherwise lose the report without a word.
class ReportNotWritten : public SpreadsheetError {
public:
    explicit ReportNotWritten(int errorNumber);
    int errorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

// One object of the spreadsheet's object model, reached by member names as with late binding.
// Dropping the pointer releases the object.
class Automation {
public:
    virtual ~Automation() = default;
    // A method that returns an object, such as Workbooks() or Font().
    virtual std::unique_ptr<Automation> Function(const QString& member, const Args& args = {}) = 0;
    // An indexed property that returns an object, such as Range["A1:E1"] or Cells[5, 4].
    virtual std::unique_ptr<Automation> get(const QString& member, const Args& args) = 0;
    // A property assignment, such as Name := "..." or Cells[1, 1] := "...".
    virtual void put(const QString& member, const Args& args, const Value& value) = 0;
    // A method without result, such as Merge() or Quit().
    virtual void procedure(const QString& member) = 0;

    void set(const QString& member, const Value& value) { put(member, {}, value); }
};

// Creates the application object of a ProgID, a fresh instance without any workbook.
class SpreadsheetFactory {
public:
    virtual ~SpreadsheetFactory() = default;
    virtual std::unique_ptr<Automation> createApplication(const QString& progId) = 0;
};

inline Value Bool(bool value) {
    return value ? AutoBool::True : AutoBool::False;
}

// How a value reads in call records and error texts: 5, true, "text".
QString valueText(const Value& value);
QString argsText(const Args& args);

} // namespace reports
