#include "ContactListModel.h"
#include "ContactListView.h"
#include "MainWindow.h"

#include "ContactEditor.h"
#include "ContactStore.h"
#include "RecordValues.h"

#include <QProgressBar>

// The window's side of the five store operations: what the list shows before, between and after the
// file steps, which the store runs in their order.

namespace mainwindow {
namespace {

// An update or delete refused because another copy of the program changed the contact's slot: the list
// is out of date, so it is read again.
void reloadChangedList(MainWindow& window, platform::MessageService& messages) {
    messages.information(QStringLiteral("Запись изменена или удалена другой копией программы. Список будет обновлён."));
    window.loadList();
}

} // namespace

void MainWindow::showProgress(int percent) {
    // Repainting once per record would dominate loading a large book: only a new percent is drawn.
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        progressBar_->setValue(percent);
    }
}

void MainWindow::finishLoading() {
    listModel_->endLoad();
    contactList_->show();
    progressBar_->hide();
    if (listModel_->count() > 0) {
        selectRow(0);
    }
}

void MainWindow::loadList() {
    if (store::bookExists(programFolder_)) {
        listModel_->clear();
        contactList_->hide();
        shownPercent_ = -1;
        progressBar_->reset();
        progressBar_->show();
        try {
            store::loadList(
                programFolder_, [this](std::size_t expected) { listModel_->beginLoad(expected); },
                [this](int percent) { showProgress(percent); },
                [this](store::ListedRecord record) { listModel_->loadItem(record.fio, record.slot); });
            finishLoading();
        } catch (...) {
            // What was read before the failure is listed; the window returns to its normal state.
            finishLoading();
            setRecordButtonsEnabled(listModel_->count() > 0);
            throw;
        }
    }
    if (listModel_->count() > 0) {
        setRecordButtonsEnabled(true);
    }
}

void MainWindow::reloadList() {
    const std::int32_t slot = selectedSlot();
    loadBook();
    for (int row = 0; row < listModel_->count(); ++row) {
        if (listModel_->at(row).slot == slot) {
            selectRow(row);
            break;
        }
    }
}

void MainWindow::addContact() {
    if (editor_ == nullptr) {
        return;
    }
    const store::ContactValues values = editor_->contactValues();
    const contacts::ContactRecord record = store::recordFromValues(values);
    try {
        int row = -1;
        store::addContact(programFolder_, record, editor_->photo(),
                          [&](std::int32_t slot) { row = listModel_->insert(store::toBytes(values.fio), slot); });
        // Selected once its photo is stored too. The new row itself matches its name, so no row after it
        // can be the first match.
        findByPrefix(values.fio, row);
    } catch (...) {
        if (listModel_->count() == 1) {
            setRecordButtonsEnabled(true);
        }
        throw;
    }
    if (listModel_->count() == 1) {
        setRecordButtonsEnabled(true);
    }
}

void MainWindow::readContact() {
    const std::int32_t slot = selectedSlot();
    if (editor_ == nullptr || slot < 0) {
        return;
    }
    if (std::optional<store::StoredContact> contact = store::readContact(programFolder_, slot)) {
        editor_->setContactValues(contact->values);
        if (contact->photo) {
            editor_->setStoredPhoto(std::move(contact->photo));
        }
    }
}

void MainWindow::updateContact() {
    const int row = selectedRow();
    if (row < 0 || editor_ == nullptr) {
        return;
    }
    const store::ListedRecord shown{store::toBytes(listModel_->caption(row)), listModel_->at(row).slot};
    const store::ContactValues values = editor_->contactValues();
    const contacts::ContactRecord record = store::recordFromValues(values);
    const bool done =
        store::updateContact(programFolder_, shown, record, editor_->photo(), editor_->photoChanged(), [&] {
            listModel_->remove(row);
            selectRowWithoutScrolling(listModel_->insert(store::toBytes(values.fio), shown.slot));
        });
    if (!done) {
        reloadChangedList(*this, messages_);
    }
}

void MainWindow::deleteContact() {
    const int row = selectedRow();
    if (row < 0) {
        return;
    }
    const store::ListedRecord shown{store::toBytes(listModel_->caption(row)), listModel_->at(row).slot};
    const bool done = store::deleteContact(programFolder_, shown, [&] {
        listModel_->remove(row);
        if (listModel_->count() > 0) {
            selectRowWithoutScrolling(row < listModel_->count() ? row : listModel_->count() - 1);
        } else {
            setRecordButtonsEnabled(false);
        }
    });
    if (!done) {
        reloadChangedList(*this, messages_);
    }
}

} // namespace mainwindow
