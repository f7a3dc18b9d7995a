/*
 * Connects the sync window to the real server. Look-ups go straight to the address-book search. A
 * sync first binds the side file to the chosen collection, then connects, then runs.
 * connectAndSync lets no exception out: a server failure's own text, or the platform's text for
 * any other error, becomes the summary's failure with every count left at zero.
 */
#include "SyncServices.h"

#include "ErrorText.h"
#include "SyncLedger.h"

#include <exception>

namespace syncwindow {
namespace {

davsync::SyncSummary connectAndSync(const std::string& folder, const davsync::SyncAccount& account,
                                    const QString& password, const davsync::SyncHooks& hooks) {
    try {
        // The side file belongs to one collection: a book switched to another starts over with it.
        store::bindLedger(folder, account.addressBook.toString(QUrl::FullyEncoded));
        const std::unique_ptr<davsync::AddressBookServer> server = davsync::connectAddressBook(account, password);
        return davsync::runSync(folder, *server, hooks);
    } catch (const davsync::ServerFailure& failure) {
        davsync::SyncSummary summary;
        summary.failure = failure.text;
        return summary;
    } catch (const std::exception& error) {
        davsync::SyncSummary summary;
        summary.failure = platform::errorText(error);
        return summary;
    }
}

} // namespace

SyncServices realSyncServices() {
    return {&davsync::findAddressBooks, &connectAndSync};
}

} // namespace syncwindow
