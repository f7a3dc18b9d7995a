#include "RecordingSpreadsheet.h"

namespace reports {
namespace {

class RecordingObject : public Automation {
public:
    RecordingObject(QString name, std::shared_ptr<CallLog> log) : name_(std::move(name)), log_(std::move(log)) {}

    std::unique_ptr<Automation> Function(const QString& member, const Args& args) override {
        return produce(CallLog::Kind::Function, name_ + '.' + member + '(' + argsText(args) + ')');
    }
    std::unique_ptr<Automation> get(const QString& member, const Args& args) override {
        return produce(CallLog::Kind::Get, name_ + '.' + member + '[' + argsText(args) + ']');
    }
    void put(const QString& member, const Args& args, const Value& value) override {
        const QString index = args.empty() ? QString() : '[' + argsText(args) + ']';
        log_->record(CallLog::Kind::Put, name_ + '.' + member + index + " := " + valueText(value));
    }
    void procedure(const QString& member) override {
        log_->record(CallLog::Kind::Procedure, name_ + '.' + member + "()");
    }

private:
    std::unique_ptr<Automation> produce(CallLog::Kind kind, const QString& line) {
        log_->record(kind, line);
        // The call is logged before the child is made, so a refused call throws and yields no
        // object.
        return std::make_unique<RecordingObject>(line, log_);
    }

    QString name_;
    std::shared_ptr<CallLog> log_;
};

} // namespace

void CallLog::record(Kind kind, const QString& line) {
    // The line is stored before failWhen is asked, so a refused call still appears in calls() and
    // effects().
    calls_.append(line);
    kinds_.append(kind);
    if (failWhen && failWhen(line)) {
        throw SpreadsheetError(("refused: " + line).toStdString());
    }
}

QStringList CallLog::effects() const {
    QStringList effects;
    for (qsizetype i = 0; i < calls_.size(); ++i) {
        // A Function line ends in "()" only when it had no arguments; such calls and all Get calls
        // count as look-ups and are dropped.
        const bool plainFunction = kinds_[i] == Kind::Function && calls_[i].endsWith(QStringLiteral("()"));
        if (kinds_[i] != Kind::Get && !plainFunction) {
            effects.append(calls_[i]);
        }
    }
    return effects;
}

std::unique_ptr<Automation> RecordingSpreadsheetFactory::createApplication(const QString& progId) {
    log_->record(CallLog::Kind::Create, "CreateOleObject(\"" + progId + "\")");
    // The root is named Excel whatever ProgID was asked for.
    return std::make_unique<RecordingObject>(QStringLiteral("Excel"), log_);
}

} // namespace reports
