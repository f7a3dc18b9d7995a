/*
 * Shows the summary text in a read-only, wrapped text box with an OK button, and the dialog
 * deletes itself when closed, so callers can make it with new and keep no pointer.
 */
#include "SyncSummaryDialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace syncwindow {

SyncSummaryDialog::SyncSummaryDialog(const QString& summary, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("syncSummary"));
    setWindowTitle(QStringLiteral("Итоги синхронизации"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* text = new QPlainTextEdit(summary, this);
    text->setObjectName(QStringLiteral("summaryText"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    resize(460, 300);
}

} // namespace syncwindow
