#include "ContactListModel.h"
#include "ContactListView.h"
#include "TFormGl.h"

#include "ContactFile.h"
#include "EditorRecord.h"
#include "PhotoStore.h"
#include "ProgramFolder.h"
#include "RecordStore.h"
#include "TFormNew.h"

#include <QProgressBar>

#include <algorithm>

// The five store operations as window-level steps: each opens "Base.dat" for itself, and the list
// changes come between the file steps in the order that decides what stays done after an error.

namespace mainwindow {
namespace {

// Room made for the list before reading: a file claiming more slots grows the list as it reads.
constexpr std::int64_t kMostSlotsReserved = 1'000'000;

// An update or delete refused because another copy of the program changed the contact's slot: the list
// is out of date, so it is read again.
void ReloadChangedList(TFormGl& window, platform::MessageService& messages) {
    messages.Information(QStringLiteral("Запись изменена или удалена другой копией программы. Список будет обновлён."));
    window.LoadZapisList();
}

} // namespace

void TFormGl::ShowProgress(int percent) {
    // Repainting once per record would dominate loading a large book: only a new percent is drawn.
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        RzProgressBar1->setValue(percent);
    }
}

void TFormGl::FinishLoading() {
    model_->EndLoad();
    RzListView1->show();
    RzProgressBar1->hide();
    if (model_->Count() > 0) {
        SelectRow(0);
    }
}

void TFormGl::LoadZapisList() {
    const std::string base = BasePath();
    if (contacts::FileExists(base)) {
        model_->Clear();
        RzListView1->hide();
        shownPercent_ = -1;
        RzProgressBar1->reset();
        RzProgressBar1->show();
        try {
            contacts::ContactFile file(base);
            // Every slot is a contact in most books; a hostile length only costs what reading it would.
            model_->BeginLoad(static_cast<std::size_t>(std::min<std::int64_t>(file.SlotCount(), kMostSlotsReserved)));
            store::ReadLiveRecords(
                file, [this](int percent) { ShowProgress(percent); },
                [this](store::ListedRecord record) { model_->LoadItem(std::move(record.fio), record.slot); });
            FinishLoading();
            file.Close();
        } catch (...) {
            // What was read before the failure is listed; the window returns to its normal state.
            FinishLoading();
            SetRecordButtonsEnabled(model_->Count() > 0);
            throw;
        }
    }
    if (model_->Count() > 0) {
        SetRecordButtonsEnabled(true);
    }
}

void TFormGl::AddZapis() {
    if (editor_ == nullptr) {
        return;
    }
    const editor::EditorValues values = editor_->Values();
    const contacts::TZapis zapis = store::ZapisFromValues(values);
    const std::optional<picture::Picture> photo = editor_->Picture();
    try {
        contacts::ContactFile file(BasePath());
        const std::int32_t slot = store::WriteNewRecord(file, zapis);
        const int row = model_->Insert(store::ToBytes(values.fio), slot);
        store::StorePhoto(programFolder_, slot, photo);
        // The new row itself matches its name, so no row after it can be the first match.
        FindByPrefix(values.fio, row);
        file.Close();
    } catch (...) {
        if (model_->Count() == 1) {
            SetRecordButtonsEnabled(true);
        }
        throw;
    }
    if (model_->Count() == 1) {
        SetRecordButtonsEnabled(true);
    }
}

void TFormGl::ReadZapis() {
    const std::int32_t slot = SelectedSlot();
    if (!contacts::FileExists(BasePath()) || editor_ == nullptr || slot < 0) {
        return;
    }
    contacts::ContactFile file(BasePath());
    editor_->SetValues(store::ValuesFromZapis(store::ReadRecord(file, slot)));
    if (std::optional<picture::Picture> photo = store::LoadPhoto(programFolder_, slot)) {
        editor_->SetStoredPicture(std::move(photo));
    }
    file.Close();
}

void TFormGl::UpdateZapis() {
    const int row = SelectedRow();
    if (row < 0 || editor_ == nullptr) {
        return;
    }
    const std::int32_t slot = model_->At(row).slot;
    const store::ListedRecord listed{store::ToBytes(model_->At(row).caption), slot};
    const editor::EditorValues values = editor_->Values();
    const contacts::TZapis zapis = store::ZapisFromValues(values);
    const std::optional<picture::Picture> photo = editor_->Picture();
    contacts::ContactFile file(BasePath());
    model_->Remove(row);
    SelectRowWithoutScrolling(model_->Insert(store::ToBytes(values.fio), slot));
    try {
        store::RewriteListedRecord(file, listed, zapis);
    } catch (const store::RecordChanged&) {
        file.Close();
        ReloadChangedList(*this, messages_);
        return;
    }
    store::StoreEditedPhoto(programFolder_, slot, photo, editor_->PhotoChanged());
    file.Close();
}

void TFormGl::DeleteZapis() {
    const int row = SelectedRow();
    if (row < 0) {
        return;
    }
    const std::int32_t slot = model_->At(row).slot;
    contacts::ContactFile file(BasePath());
    try {
        store::FreeListedRecord(file, store::ListedRecord{store::ToBytes(model_->At(row).caption), slot});
    } catch (const store::RecordChanged&) {
        file.Close();
        ReloadChangedList(*this, messages_);
        return;
    }
    model_->Remove(row);
    store::RemovePhoto(programFolder_, slot);
    if (model_->Count() > 0) {
        SelectRowWithoutScrolling(row < model_->Count() ? row : model_->Count() - 1);
    } else {
        SetRecordButtonsEnabled(false);
    }
    file.Close();
}

} // namespace mainwindow
