#pragma once

#include "Automation.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace reports {

// Every call made on the recording objects, one line each, in the order made. An object's name is the
// call that produced it, so a line tells the whole road: Excel.Workbooks[1].WorkSheets[1].Name := "x".
class CallLog {
public:
    enum class Kind { Create, Function, Get, Put, Procedure };

    // Records the call, then refuses it when `failWhen` says so.
    void record(Kind kind, const QString& line);

    // All lines.
    QStringList calls() const { return calls_; }
    // Only the lines that change something: assignments, methods without result, methods with arguments.
    QStringList effects() const;

    // Decides per recorded line whether that call fails with SpreadsheetError.
    std::function<bool(const QString& line)> failWhen;

private:
    QStringList calls_;
    QList<Kind> kinds_;
};

// Stands in for the spreadsheet application in tests: accepts every member and remembers the calls.
class RecordingSpreadsheetFactory : public SpreadsheetFactory {
public:
    RecordingSpreadsheetFactory() : log_(std::make_shared<CallLog>()) {}
    std::unique_ptr<Automation> createApplication(const QString& progId) override;
    CallLog& log() { return *log_; }

private:
    std::shared_ptr<CallLog> log_;
};

} // namespace reports
