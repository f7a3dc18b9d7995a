/*
 * Keeps cards in a map keyed by href and records every put and remove in an append-only log of
 * hrefs; a sync token is simply the log length when it was issued. changesSince replays the part
 * of the log after a token, while put and remove check If-Match and If-None-Match by throwing
 * ServerFailure with 412 or 404. Each write bumps a counter that is mixed into the etag hash, so
 * storing the same body twice still gives a new etag.
 */
#pragma once

#include "AddressBookServer.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A CardDAV collection in memory, answering as a server does: ETags that change with every write,
// sync tokens over a change log (or none, for a server without collection sync), 412 for a stale
// If-Match or an If-None-Match on a taken address, 404 for a card gone.
class FakeAddressBookServer : public davsync::AddressBookServer {
public:
    // When false, changesSince always lists the whole collection and hands back an empty token.
    bool collectionSync = true;

    davsync::ChangeList changesSince(const QString& syncToken) override {
        davsync::ChangeList list;
        bool known = false;
        const int since = syncToken.toInt(&known);
        // The whole collection is listed when sync is off, when the token is not a number (an
        // empty one included), or when it lies beyond the log, e.g. token "9" against five log
        // entries.
        if (!collectionSync || !known || since > static_cast<int>(log_.size())) {
            list.complete = true;
            for (auto it = cards_.cbegin(); it != cards_.cend(); ++it) {
                list.changed.append({it.key(), it->etag});
            }
        } else {
            QStringList seen;
            // Each href touched after the token is reported once, in the order of its first touch.
            // Its presence now decides between changed and removed, so a card added and then
            // deleted shows as removed.
            for (qsizetype i = since; i < log_.size(); ++i) {
                if (!seen.contains(log_[i])) {
                    seen.append(log_[i]);
                }
            }
            for (const QString& href : seen) {
                if (cards_.contains(href)) {
                    list.changed.append({href, cards_[href].etag});
                } else {
                    list.removed.append(href);
                }
            }
        }
        // The new token is the current log length, so passing it back next time replays only later
        // writes.
        list.newToken = collectionSync ? QString::number(log_.size()) : QString();
        return list;
    }

    QList<davsync::RemoteCard> fetch(const QStringList& hrefs) override {
        QList<davsync::RemoteCard> found;
        for (const QString& href : hrefs) {
            if (cards_.contains(href)) {
                found.append({href, cards_[href].etag, cards_[href].body});
            }
        }
        return found;
    }

    QString put(const QString& href, const QByteArray& card, const QString& ifMatch) override {
        const bool exists = cards_.contains(href);
        // An empty ifMatch means create-only and fails if the href is taken; otherwise the card
        // must exist with exactly that etag.
        if (ifMatch.isEmpty() ? exists : (!exists || cards_[href].etag != ifMatch)) {
            throw davsync::ServerFailure(davsync::ServerProblem::PreconditionFailed, QStringLiteral("412"), 412);
        }
        return store(href, card);
    }

    void remove(const QString& href, const QString& ifMatch) override {
        if (!cards_.contains(href)) {
            throw davsync::ServerFailure(davsync::ServerProblem::NotFound, QStringLiteral("404"), 404);
        }
        if (cards_[href].etag != ifMatch) {
            throw davsync::ServerFailure(davsync::ServerProblem::PreconditionFailed, QStringLiteral("412"), 412);
        }
        drop(href);
    }

    QString hrefForUid(const QString& uid) const override {
        // Slashes in the uid become underscores so the href stays a single path segment under
        // /book/.
        return QStringLiteral("/book/") + QString(uid).replace(QLatin1Char('/'), QLatin1Char('_')) +
               QStringLiteral(".vcf");
    }

private:
    struct Stored {
        QString etag;
        QByteArray body;
    };

    QString store(const QString& href, const QByteArray& card) {
        ++writes_;
        // The etag is the first 16 hex digits of SHA-1 over the body plus the write count, wrapped
        // in double quotes.
        const QString etag =
            QLatin1Char('"') +
            QString::fromLatin1(QCryptographicHash::hash(card + QByteArray::number(writes_), QCryptographicHash::Sha1)
                                    .toHex()
                                    .left(16)) +
            QLatin1Char('"');
        cards_[href] = {etag, card};
        log_.append(href);
        return etag;
    }

    void drop(const QString& href) {
        cards_.remove(href);
        // Removal is logged as well, so changesSince can report it as removed.
        log_.append(href);
    }

    QMap<QString, Stored> cards_;
    QStringList log_;
    int writes_ = 0;
};
