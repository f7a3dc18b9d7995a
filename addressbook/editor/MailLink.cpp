#include "MailLink.h"

namespace editor {

QUrl MailtoUrl(const QString& address) {
    return QUrl(QStringLiteral("mailto:") + address, QUrl::TolerantMode);
}

} // namespace editor
