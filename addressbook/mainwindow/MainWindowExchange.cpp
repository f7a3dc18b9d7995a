/*
 * Handles vCard import and vCard or CSV export, started from the list's context menu or by
 * dropping files on the window. The menu is built once, and every action carries an object name.
 * showListMenu looks the actions up by those names each time the menu opens, to enable or hide
 * them for the current list, selection and sync state. Import hands its duplicate check and list
 * insertion to hooks, so the list model gains each contact as it is written. Export gathers
 * "Base.dat" slots in list order and reports the written count, any photo problems or the failure.
 */
#include "ContactListModel.h"
#include "ContactListView.h"
#include "MainWindow.h"
#include "SummaryDialog.h"

#include "ExportRun.h"
#include "FileChooser.h"
#include "ImportRun.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>

namespace mainwindow {
namespace {

// Two filter entries are separated by ";;": the vCard extensions and any file.
const QString kVCardFilter = QStringLiteral("Файлы vCard (*.vcf *.vcard);;Все файлы (*)");
const QString kCsvFilter = QStringLiteral("Файлы CSV (*.csv)");

bool isVCardFile(const QString& path) {
    // The suffix is compared lower-cased, so "Card.VCF" is accepted as "vcf".
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("vcf") || suffix == QLatin1String("vcard");
}

QStringList droppedVCards(const QMimeData* data) {
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        // URLs that are not local files, and files with other extensions, are skipped without
        // notice.
        if (url.isLocalFile() && isVCardFile(url.toLocalFile())) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

QAction* addMenuAction(QMenu* menu, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    // The object name is how showListMenu and buildSyncMenu's actions are found again later.
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

void MainWindow::setExchange(platform::FileChooser* fileChooser, picture::PhotoImporter* photoImporter) {
    fileChooser_ = fileChooser;
    photoImporter_ = photoImporter;
}

void MainWindow::buildListMenu() {
    listMenu_ = new QMenu(this);
    listMenu_->setObjectName(QStringLiteral("listMenu"));
    connect(addMenuAction(listMenu_, "importVCard", QStringLiteral("Импорт из vCard…")), &QAction::triggered, this,
            [this] {
                // With no chooser, nothing happens. If the chooser returns no files,
                // importVCardFiles returns at once.
                if (fileChooser_ != nullptr) {
                    importVCardFiles(fileChooser_->openFiles(QStringLiteral("Импорт из vCard"), kVCardFilter));
                }
            });
    connect(addMenuAction(listMenu_, "exportVCard", QStringLiteral("Экспорт в vCard…")), &QAction::triggered, this,
            [this] { exportToVCard(false); });
    connect(addMenuAction(listMenu_, "exportSelectedVCard", QStringLiteral("Экспорт выбранного контакта в vCard…")),
            &QAction::triggered, this, [this] { exportToVCard(true); });
    connect(addMenuAction(listMenu_, "exportCsv", QStringLiteral("Экспорт в CSV…")), &QAction::triggered, this,
            [this] { exportToCsv(); });
    // The sync actions are always created; showListMenu decides on each opening whether they are
    // shown.
    buildSyncMenu();
    // With CustomContextMenu, a right-click emits customContextMenuRequested with a position in
    // viewport coordinates.
    contactList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(contactList_, &QWidget::customContextMenuRequested, this, &MainWindow::showListMenu);
    setAcceptDrops(true);
}

void MainWindow::showListMenu(const QPoint& position) {
    const bool hasContacts = listModel_->count() > 0;
    listMenu_->findChild<QAction*>(QStringLiteral("exportVCard"))->setEnabled(hasContacts);
    listMenu_->findChild<QAction*>(QStringLiteral("exportCsv"))->setEnabled(hasContacts);
    listMenu_->findChild<QAction*>(QStringLiteral("exportSelectedVCard"))->setEnabled(hasSelection());
    // Sync is shown only when syncNow is set. running and hasSummary are then called without a
    // check, so they are expected to be set together with it.
    const bool syncShown = bool(sync_.syncNow);
    for (const char* name : {"syncNow", "syncSetup", "syncSummary", "syncSeparator"}) {
        listMenu_->findChild<QAction*>(QString::fromLatin1(name))->setVisible(syncShown);
    }
    if (syncShown) {
        listMenu_->findChild<QAction*>(QStringLiteral("syncNow"))->setEnabled(!sync_.running());
        listMenu_->findChild<QAction*>(QStringLiteral("syncSummary"))->setEnabled(sync_.hasSummary());
    }
    // The position is in the viewport's coordinates, so it is mapped from the viewport to global
    // coordinates.
    listMenu_->popup(contactList_->viewport()->mapToGlobal(position));
}

void MainWindow::buildSyncMenu() {
    // The separator is named, so it is hidden together with the three sync actions.
    listMenu_->addSeparator()->setObjectName(QStringLiteral("syncSeparator"));
    connect(addMenuAction(listMenu_, "syncNow", QStringLiteral("Синхронизировать")), &QAction::triggered, this,
            [this] { sync_.syncNow(); });
    connect(addMenuAction(listMenu_, "syncSetup", QStringLiteral("Настройка синхронизации…")), &QAction::triggered,
            this, [this] { sync_.setUp(); });
    connect(addMenuAction(listMenu_, "syncSummary", QStringLiteral("Итоги синхронизации…")), &QAction::triggered, this,
            [this] { sync_.showSummary(); });
}

void MainWindow::setSyncCommands(SyncCommands commands) {
    sync_ = std::move(commands);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // The drag is accepted only if at least one local .vcf or .vcard file is among its URLs.
    if (!droppedVCards(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList paths = droppedVCards(event->mimeData());
    if (!paths.isEmpty()) {
        event->acceptProposedAction();
        importVCardFiles(paths);
    }
}

void MainWindow::importVCardFiles(const QStringList& paths) {
    if (paths.isEmpty()) {
        return;
    }
    // A range of 0 to 0 shows a busy indicator until the first progress hook sets a maximum. With
    // a minimum duration of 500 ms, short imports never show the dialog.
    QProgressDialog progress(QStringLiteral("Импорт контактов…"), QStringLiteral("Отмена"), 0, 0, this);
    progress.setObjectName(QStringLiteral("importProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    interchange::ImportHooks hooks;
    // Duplicate checks go against the names already in the list. Each contact written is inserted
    // at its sorted row, so the list keeps pace with the file during the import.
    hooks.alreadyInBook = [this](const std::string& normalized) { return listModel_->hasNormalizedName(normalized); };
    hooks.listed = [this](std::int32_t slot, const std::string& fio) { listModel_->insert(fio, slot); };
    hooks.progress = [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
    };
    hooks.cancelRequested = [&progress] {
        // Events are processed here, so a click on "Отмена" is seen between contacts.
        QApplication::processEvents();
        return progress.wasCanceled();
    };
    const interchange::ImportSummary summary =
        interchange::importVCardFiles(programFolder_, paths, photoImporter_, hooks);
    // Closes the dialog before the summary appears.
    progress.reset();
    // An import into an empty book may have added the first contacts, so the record buttons are
    // switched by the new count.
    setRecordButtonsEnabled(listModel_->count() > 0);
    auto* dialog =
        new SummaryDialog(QStringLiteral("importSummary"), QStringLiteral("Импорт из vCard"), summary.text(), this);
    // open() shows the summary window-modally and returns at once; the window is its parent.
    dialog->open();
}

std::vector<std::int32_t> MainWindow::listedSlots() const {
    // Slots follow the rows, so the export comes out in the list's sorted order.
    std::vector<std::int32_t> contactSlots;
    contactSlots.reserve(static_cast<std::size_t>(listModel_->count()));
    for (int row = 0; row < listModel_->count(); ++row) {
        contactSlots.push_back(listModel_->at(row).slot);
    }
    return contactSlots;
}

void MainWindow::exportToVCard(bool selectedOnly) {
    // Exporting the selection needs a selected row, and exporting the whole book needs at least
    // one contact.
    if (fileChooser_ == nullptr || (selectedOnly ? !hasSelection() : listModel_->count() == 0)) {
        return;
    }
    // The contact's own name for one contact; a "/" in it would make a folder of it.
    const QString suggested =
        selectedOnly
            ? listModel_->caption(selectedRow()).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral(".vcf")
            : QStringLiteral("Контакты.vcf");
    // An empty path means the dialog was cancelled, and nothing is written.
    const QString path = fileChooser_->saveFile(QStringLiteral("Экспорт в vCard"), kVCardFilter, suggested);
    if (!path.isEmpty()) {
        exportTo(path, int(interchange::ExportFormat::VCard3),
                 selectedOnly ? std::vector<std::int32_t>{selectedSlot()} : listedSlots());
    }
}

void MainWindow::exportToCsv() {
    if (fileChooser_ == nullptr || listModel_->count() == 0) {
        return;
    }
    const QString path =
        fileChooser_->saveFile(QStringLiteral("Экспорт в CSV"), kCsvFilter, QStringLiteral("Контакты.csv"));
    if (!path.isEmpty()) {
        exportTo(path, int(interchange::ExportFormat::Csv), listedSlots());
    }
}

void MainWindow::exportTo(const QString& path, int format, std::vector<std::int32_t> contactSlots) {
    // The format comes in as an int and is converted back to ExportFormat. The current time is
    // passed in UTC.
    const interchange::ExportResult result = interchange::exportContacts(
        programFolder_, path, interchange::ExportFormat(format), contactSlots, clock_.now().toUTC());
    // On failure only the file name and the reason are shown, with no count of contacts.
    if (!result.failure.isEmpty()) {
        messages_.error(QStringLiteral("Файл %1 не записан: %2").arg(QFileInfo(path).fileName(), result.failure));
        return;
    }
    QString text = QStringLiteral("Экспортировано контактов: %1.").arg(result.written);
    if (!result.photoProblems.isEmpty()) {
        // Each contact without a photo is listed, separated by "; ".
        text += QStringLiteral("\nБез фотографии: ") + result.photoProblems.join(QStringLiteral("; "));
    }
    messages_.information(text);
}

} // namespace mainwindow
