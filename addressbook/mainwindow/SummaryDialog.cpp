/*
 * Builds a titled, read-only, wrapping text over a single OK button, which closes the dialog by
 * accepting it.
 */
#include "SummaryDialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace mainwindow {

SummaryDialog::SummaryDialog(const QString& name, const QString& title, const QString& summary, QWidget* parent)
    : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(title);
    // The dialog deletes itself once closed, so it can be opened without a variable to keep it.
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

} // namespace mainwindow
