#pragma once

#include "Automation.h"
#include "SheetModel.h"
#include "XlsxApplication.h"

#include <memory>

namespace reports {

// What all objects of one application share.
struct XlsxState {
    ShowSheet show;
    std::shared_ptr<SheetModel> sheet; // the only workbook's only sheet, once added
    bool displayAlerts = true;
    bool visible = false;
    bool quit = false;
};

// Base of the objects of the model: refuses every call unless the object answers it, and every call at
// all once the application has quit.
class XlsxObject : public Automation {
public:
    // `kind` names the object in refusals; a literal, as objects are made for nearly every call.
    XlsxObject(std::shared_ptr<XlsxState> state, const char* kind) : state_(std::move(state)), kind_(kind) {}

    std::unique_ptr<Automation> Function(const QString& member, const Args& args) final;
    std::unique_ptr<Automation> get(const QString& member, const Args& args) final;
    void put(const QString& member, const Args& args, const Value& value) final;
    void procedure(const QString& member) final;

protected:
    // Each returns nothing (or false) when it does not know the member.
    virtual std::unique_ptr<Automation> onFunction(const QString& member, const Args& args);
    virtual std::unique_ptr<Automation> onGet(const QString& member, const Args& args);
    virtual bool onPut(const QString& member, const Args& args, const Value& value);
    virtual bool onProcedure(const QString& member);

    XlsxState& state() const { return *state_; }
    const std::shared_ptr<XlsxState>& sharedState() const { return state_; }

private:
    void requireRunning() const;
    [[noreturn]] void refuse(const QString& call) const;

    std::shared_ptr<XlsxState> state_;
    const char* kind_;
};

bool is(const QString& member, const char* name);

// Argument checks: the expected count and kind, or SpreadsheetError naming the member.
void expectArgCount(const QString& member, const Args& args, std::size_t count);
std::int32_t intValue(const QString& member, const Value& value, std::int32_t low, std::int32_t high);
bool boolValue(const QString& member, const Value& value);
QString stringValue(const QString& member, const Value& value);

} // namespace reports
