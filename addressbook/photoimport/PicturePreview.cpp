#include "PicturePreview.h"

#include "PhotoDecoder.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

#include <exception>

namespace photoimport {

QImage PreviewPicture(const QString& path, QSize box) {
    if (!QFileInfo(path).isFile()) {
        return {};
    }
    try {
        const QImage full = ToRgbImage(DecodeFirstPicture(path, box));
        if (full.width() <= box.width() && full.height() <= box.height()) {
            return full;
        }
        return full.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } catch (const std::exception&) {
        // Anything the import would refuse simply shows no preview.
        return {};
    }
}

void AttachPicturePreview(QFileDialog& dialog) {
    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("PicturePreview"));
    preview->setFixedSize(kPreviewSide, kPreviewSide);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // Beside the file list, which sits in the second row of the dialog's grid.
        grid->addWidget(preview, 1, grid->columnCount(), 1, 1, Qt::AlignTop);
    }
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
        const QImage picture = PreviewPicture(path, preview->size());
        preview->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    });
}

} // namespace photoimport
