#include "PicturePreview.h"

#include "PhotoDecoder.h"
#include "PreviewLoader.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

#include <exception>

namespace photoimport {

QImage previewPicture(const QString& path, QSize box) {
    if (!QFileInfo(path).isFile()) {
        return {};
    }
    try {
        const QImage full = toRgbImage(decodeFirstPicture(path, box));
        if (full.width() <= box.width() && full.height() <= box.height()) {
            return full;
        }
        return full.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } catch (const std::exception&) {
        // Anything the import would refuse simply shows no preview.
        return {};
    }
}

void attachPicturePreview(QFileDialog& dialog) {
    auto* preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("PicturePreview"));
    preview->setFixedSize(kPreviewSide, kPreviewSide);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // Beside the file list, which sits in the second row of the dialog's grid.
        grid->addWidget(preview, 1, grid->columnCount(), 1, 1, Qt::AlignTop);
    }
    auto* loader = new PreviewLoader(preview->size(), preview);
    QObject::connect(&dialog, &QFileDialog::currentChanged, loader, [preview, loader](const QString& path) {
        // The picture of the file left behind must not stand beside the new one while it decodes.
        preview->clear();
        loader->request(path);
    });
    QObject::connect(loader, &PreviewLoader::pictureReady, preview, [preview](const QImage& picture) {
        preview->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    });
}

} // namespace photoimport
