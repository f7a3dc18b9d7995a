#pragma once

#include "FakeClock.h"
#include "FakeMessageService.h"
#include <ContactRecord.h>
#include <Cp1251.h>
#include <DateNumber.h>
#include <FakeMessageService.h>
#include <ProgramFolder.h>

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <Clock.h>
#include <ReportContext.h>

#include <vector>

namespace fixture {

inline std::string bytes(const QString& text) {
    return contacts::toCp1251(text.toStdU16String());
}

// A contact from readable texts; e-mails and phones fill Mail1.. and Tel1.. in order unless placed.
struct Person {
    Person(QString fio = {}, contacts::CivilDate born = {1980, 3, 5}, QStringList mails = {}, QStringList tels = {},
           QString adr = {})
        : fio(std::move(fio)), born(born), mails(std::move(mails)), tels(std::move(tels)), adr(std::move(adr)) {}

    QString fio;
    contacts::CivilDate born;
    QStringList mails; // index i goes to Mail(i+1); an empty text leaves that field empty
    QStringList tels;
    QString adr;
    std::uint8_t deleted = 0;
};

// A record whose Deleted byte holds `flag`.
inline Person deletedPerson(QString fio, std::uint8_t flag = 1) {
    Person person(std::move(fio));
    person.deleted = flag;
    return person;
}

inline contacts::ContactRecord recordOf(const Person& person, std::int32_t nomer = 0) {
    contacts::ContactRecord storedRecord;
    storedRecord.FIO = bytes(person.fio);
    storedRecord.DataRojd = contacts::dateNumberFromCivil(person.born);
    storedRecord.Adr = bytes(person.adr);
    std::string* mails[] = {&storedRecord.Mail1, &storedRecord.Mail2, &storedRecord.Mail3};
    std::string* tels[] = {&storedRecord.Tel1, &storedRecord.Tel2, &storedRecord.Tel3};
    for (qsizetype i = 0; i < person.mails.size() && i < 3; ++i) {
        *mails[i] = bytes(person.mails[i]);
    }
    for (qsizetype i = 0; i < person.tels.size() && i < 3; ++i) {
        *tels[i] = bytes(person.tels[i]);
    }
    storedRecord.Deleted = person.deleted;
    storedRecord.Nomer = person.deleted == 1 ? 0 : nomer;
    return storedRecord;
}

// "Base.dat" in `folder` holding the people slot by slot, then `tail` (bytes that make no whole slot).
inline bool writeBase(const QString& folder, const std::vector<Person>& people, const QByteArray& tail = {}) {
    QFile file(QString::fromStdString(contacts::basePath(folder.toStdString())));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    for (std::size_t slot = 0; slot < people.size(); ++slot) {
        const auto bytes = contacts::encodeRecord(recordOf(people[slot], static_cast<std::int32_t>(slot)));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    file.write(tail);
    return file.error() == QFileDevice::NoError;
}

// Everything a report run borrows from the main window, with a fixed clock and recorded boxes.
struct Window {
    QTemporaryDir folder;
    platform::FakeMessageService messages;
    platform::FakeClock clock{QDateTime(QDate(2024, 1, 9), QTime(23, 59, 30))};
    QWidget parent; // never shown: the bar's own shown/hidden state is what the reports switch
    QProgressBar* bar = new QProgressBar(&parent);

    Window() { bar->hide(); }

    reports::ReportContext context(bool hasSelection = true, std::int32_t slot = 0) {
        reports::ReportContext context;
        context.programFolder = folder.path().toStdString();
        context.messages = &messages;
        context.progressBar = bar;
        context.clock = &clock;
        context.hasSelection = hasSelection;
        context.selectedSlot = slot;
        return context;
    }
};

} // namespace fixture
