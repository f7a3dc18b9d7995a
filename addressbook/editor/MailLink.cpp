#include "MailLink.h"

namespace editor {

// The whole field is the recipient: set as the path, a "?" or "#" in it is encoded instead of starting
// headers, so an address stored in the contact file cannot add "attach=" or other headers to the mail.
QUrl mailtoUrl(const QString& address) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::DecodedMode);
    return url;
}

} // namespace editor
