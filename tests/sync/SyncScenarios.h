#pragma once

#include "AddressBookServer.h"
#include "ContactValues.h"
#include "ServerTap.h"
#include "SyncRun.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>

// Another client of the same collection, as a phone is: it writes and deletes cards through the
// calls any CardDAV client makes, so it works against the fake and a real server alike.
class Phone {
public:
    explicit Phone(davsync::AddressBookServer& server) : server_(server) {}

    // A card of version 3.0 with that name and these further content lines; returns its address.
    QString add(const QString& uid, const QString& family, const QString& given, const QList<QByteArray>& lines = {});
    QString addCard(const QString& uid, const QByteArray& card);
    void replace(const QString& href, const QByteArray& card);
    void remove(const QString& href);
    QMap<QString, QByteArray> cards();
    // The one card whose contact has that name; empty when there is none or more than one.
    QString hrefOf(const QString& fio);

private:
    davsync::AddressBookServer& server_;
};

// A vCard 3.0 as a phone writes it.
QByteArray phoneCard(const QString& uid, const QString& family, const QString& given, const QList<QByteArray>& lines);
// The card with every line starting with `property` replaced by `line` (or `line` added when none does).
QByteArray withLine(const QByteArray& card, const QByteArray& property, const QByteArray& line);

// A book and a collection for one scenario. The sync goes through the tap, so a scenario can make the
// connection drop or a phone write between two calls; the phone speaks to the server directly.
class SyncBench {
public:
    SyncBench(const QString& folder, davsync::AddressBookServer& server);

    davsync::SyncSummary sync(davsync::SyncHooks hooks = {});

    std::int32_t add(const store::ContactValues& values, const QImage& photo = {});
    void setPhoto(const QString& fio, const QImage& photo);
    QByteArray photoFile(const QString& fio); // the stored photo file's bytes, empty without one
    void edit(const QString& fio, const std::function<void(store::ContactValues&)>& change);
    void remove(const QString& fio);
    // Every contact of the book, in slot order.
    QList<store::ContactValues> book();
    QStringList bookNames();   // sorted
    QStringList serverNames(); // sorted: what each card of the collection maps to
    std::string folder() const { return folder_.toStdString(); }
    QString ledgerPath() const;

    ServerTap tap;
    Phone phone;

private:
    QString folder_;
};

store::ContactValues contact(const QString& fio, const QString& tel1 = {}, const QString& mail1 = {},
                             const QDate& birthday = {});

// Changes on both sides that give every kind of step work to do; returns the names both sides end with.
QStringList changesOnBothSides(SyncBench& bench);

struct SyncScenario {
    const char* name;
    void (*run)(SyncBench& bench);
};

// The scenarios, each for a fresh empty book and an empty collection.
const QList<SyncScenario>& syncScenarios();
