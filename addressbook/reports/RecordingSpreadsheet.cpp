#include "RecordingSpreadsheet.h"

namespace reports {
namespace {

class RecordingObject : public Automation {
public:
    RecordingObject(QString name, std::shared_ptr<CallLog> log) : name_(std::move(name)), log_(std::move(log)) {}

    std::unique_ptr<Automation> Function(const QString& member, const Args& args) override {
        return Produce(CallLog::Kind::Function, name_ + '.' + member + '(' + ArgsText(args) + ')');
    }
    std::unique_ptr<Automation> Get(const QString& member, const Args& args) override {
        return Produce(CallLog::Kind::Get, name_ + '.' + member + '[' + ArgsText(args) + ']');
    }
    void Put(const QString& member, const Args& args, const Value& value) override {
        const QString index = args.empty() ? QString() : '[' + ArgsText(args) + ']';
        log_->Record(CallLog::Kind::Put, name_ + '.' + member + index + " := " + ValueText(value));
    }
    void Procedure(const QString& member) override {
        log_->Record(CallLog::Kind::Procedure, name_ + '.' + member + "()");
    }

private:
    std::unique_ptr<Automation> Produce(CallLog::Kind kind, const QString& line) {
        log_->Record(kind, line);
        return std::make_unique<RecordingObject>(line, log_);
    }

    QString name_;
    std::shared_ptr<CallLog> log_;
};

} // namespace

void CallLog::Record(Kind kind, const QString& line) {
    calls_.append(line);
    kinds_.append(kind);
    if (failWhen && failWhen(line)) {
        throw SpreadsheetError(("refused: " + line).toStdString());
    }
}

QStringList CallLog::Effects() const {
    QStringList effects;
    for (qsizetype i = 0; i < calls_.size(); ++i) {
        const bool plainFunction = kinds_[i] == Kind::Function && calls_[i].endsWith(QStringLiteral("()"));
        if (kinds_[i] != Kind::Get && !plainFunction) {
            effects.append(calls_[i]);
        }
    }
    return effects;
}

std::unique_ptr<Automation> RecordingSpreadsheetFactory::CreateApplication(const QString& progId) {
    log_->Record(CallLog::Kind::Create, "CreateOleObject(\"" + progId + "\")");
    return std::make_unique<RecordingObject>(QStringLiteral("Excel"), log_);
}

} // namespace reports
