/*
 * Emulates the few automation members a report calls, on one XlsxState shared by every object.
 * Application.Workbooks() gives Workbooks, whose Add creates the single SheetModel.
 * Workbook.WorkSheets gives the sheet object. Setting Visible hands the sheet to the show callback
 * once, and Quit drops the sheet. A member an object does not handle returns nullptr or false.
 */
#include "XlsxApplication.h"

#include "XlsxObject.h"
#include "XlsxSheetObjects.h"

namespace reports {
namespace {

constexpr std::int32_t kWorksheetTemplate = -4167;

class WorkbookObject : public XlsxObject {
public:
    explicit WorkbookObject(std::shared_ptr<XlsxState> state) : XlsxObject(std::move(state), "Workbook") {}

protected:
    std::unique_ptr<Automation> onGet(const QString& member, const Args& args) override {
        if (!is(member, "WorkSheets")) {
            return nullptr;
        }
        expectArgCount(member, args, 1);
        // The sheet is found by its name, compared without case, or else by the index 1.
        const auto* name = std::get_if<QString>(&args[0]);
        const bool found = name != nullptr ? name->compare(state().sheet->name, Qt::CaseInsensitive) == 0
                                           : intValue(member, args[0], 1, 1) == 1;
        if (!found) {
            throw SpreadsheetError(("no worksheet " + valueText(args[0])).toStdString());
        }
        return createSheetObject(sharedState());
    }
};

class WorkbooksObject : public XlsxObject {
public:
    explicit WorkbooksObject(std::shared_ptr<XlsxState> state) : XlsxObject(std::move(state), "Workbooks") {}

protected:
    std::unique_ptr<Automation> onFunction(const QString& member, const Args& args) override {
        if (!is(member, "Add")) {
            return nullptr;
        }
        expectArgCount(member, args, 1);
        // The argument must equal kWorksheetTemplate; its value is not used beyond that check.
        intValue(member, args[0], kWorksheetTemplate, kWorksheetTemplate);
        // A second Add is refused while a sheet exists. Quit resets the sheet, so Add works again
        // after it.
        if (state().sheet) {
            throw SpreadsheetError("this spreadsheet application holds a single workbook");
        }
        // The sheet gets this name, and a WorkSheets lookup by any other name fails.
        state().sheet = std::make_shared<SheetModel>(QStringLiteral("Лист1"));
        return std::make_unique<WorkbookObject>(sharedState());
    }
};

class ApplicationObject : public XlsxObject {
public:
    explicit ApplicationObject(std::shared_ptr<XlsxState> state) : XlsxObject(std::move(state), "Application") {}

protected:
    std::unique_ptr<Automation> onFunction(const QString& member, const Args& args) override {
        if (!is(member, "Workbooks")) {
            return nullptr;
        }
        expectArgCount(member, args, 0);
        return std::make_unique<WorkbooksObject>(sharedState());
    }

    std::unique_ptr<Automation> onGet(const QString& member, const Args& args) override {
        if (!is(member, "Workbooks")) {
            return nullptr;
        }
        expectArgCount(member, args, 1);
        // Workbooks(1) is accepted only once Add has made a sheet; before that the upper bound is
        // 0.
        intValue(member, args[0], 1, state().sheet ? 1 : 0);
        return std::make_unique<WorkbookObject>(sharedState());
    }

    bool onPut(const QString& member, const Args& args, const Value& value) override {
        if (is(member, "DisplayAlerts")) {
            expectArgCount(member, args, 0);
            state().displayAlerts = boolValue(member, value);
            return true;
        }
        if (is(member, "Visible")) {
            expectArgCount(member, args, 0);
            setVisible(boolValue(member, value));
            return true;
        }
        return false;
    }

    bool onProcedure(const QString& member) override {
        if (!is(member, "Quit")) {
            return false;
        }
        // Dropping the sheet makes a later Visible refuse with no workbook to show.
        state().sheet.reset();
        state().quit = true;
        return true;
    }

private:
    // Showing writes the workbook out once; what the user does with it afterwards is theirs.
    void setVisible(bool visible) {
        // Setting false, or true a second time, does nothing, so show runs at most once.
        if (!visible || state().visible) {
            return;
        }
        if (!state().sheet) {
            throw SpreadsheetError("there is no workbook to show");
        }
        // visible is set only after show returns, so a show that throws leaves it false.
        state().show(*state().sheet);
        state().visible = true;
    }
};

} // namespace

std::unique_ptr<Automation> createXlsxApplication(ShowSheet show) {
    auto state = std::make_shared<XlsxState>();
    state->show = std::move(show);
    return std::make_unique<ApplicationObject>(std::move(state));
}

} // namespace reports
