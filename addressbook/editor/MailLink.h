#pragma once

#include <QString>
#include <QUrl>

namespace editor {

// "mailto:" followed by the address exactly as the field holds it, as one URL for the desktop (never
// a shell command line). Characters a URL cannot carry are percent-encoded, nothing is dropped.
QUrl mailtoUrl(const QString& address);

} // namespace editor
