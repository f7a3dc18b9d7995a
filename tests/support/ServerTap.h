#pragma once

#include "AddressBookServer.h"

#include <functional>
#include <optional>

// Stands between a sync and any server (the fake or a real one) to play what the network and other
// clients do: `beforeCall` runs before each call (a phone writing meanwhile), and once `failAfterCalls`
// calls went through, every further call fails as a dropped connection does.
class ServerTap : public davsync::AddressBookServer {
public:
    explicit ServerTap(davsync::AddressBookServer& server) : server_(server) {}

    std::optional<int> failAfterCalls;
    std::function<void(const char* call)> beforeCall;
    int calls = 0;

    davsync::ChangeList changesSince(const QString& syncToken) override {
        enter("changesSince");
        return server_.changesSince(syncToken);
    }
    QList<davsync::RemoteCard> fetch(const QStringList& hrefs) override {
        enter("fetch");
        return server_.fetch(hrefs);
    }
    QString put(const QString& href, const QByteArray& card, const QString& ifMatch) override {
        enter("put");
        return server_.put(href, card, ifMatch);
    }
    void remove(const QString& href, const QString& ifMatch) override {
        enter("remove");
        server_.remove(href, ifMatch);
    }
    QString hrefForUid(const QString& uid) const override { return server_.hrefForUid(uid); }

private:
    void enter(const char* call) {
        if (beforeCall) {
            beforeCall(call);
        }
        if (failAfterCalls && calls >= *failAfterCalls) {
            throw davsync::ServerFailure(davsync::ServerProblem::Network,
                                         QStringLiteral("Связь с сервером прервалась."));
        }
        ++calls;
    }

    davsync::AddressBookServer& server_;
};
