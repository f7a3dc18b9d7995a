#include "PreviewLoader.h"

#include "PicturePreview.h"

#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace photoimport {

PreviewLoader::PreviewLoader(QSize box, QObject* parent) : QObject(parent), box_(box) {
    setObjectName(QStringLiteral("PicturePreviewLoader"));
    connect(&watcher_, &QFutureWatcher<QImage>::finished, this, &PreviewLoader::finished);
}

void PreviewLoader::request(const QString& path) {
    if (busy_) {
        waiting_ = path;
        return;
    }
    start(path);
}

void PreviewLoader::start(const QString& path) {
    busy_ = true;
    // Shared, because the pool takes a copyable task; the future outlives this object if the dialog
    // closes while a decode is under way, and its result is then dropped.
    auto promise = std::make_shared<QPromise<QImage>>();
    watcher_.setFuture(promise->future());
    const QSize box = box_;
    QThreadPool::globalInstance()->start([promise, path, box] {
        promise->start();
        promise->addResult(previewPicture(path, box));
        promise->finish();
    });
}

void PreviewLoader::finished() {
    if (waiting_) {
        const QString next = *waiting_;
        waiting_.reset();
        start(next);
        return;
    }
    busy_ = false;
    const QFuture<QImage> future = watcher_.future();
    emit pictureReady(future.resultCount() > 0 ? future.result() : QImage());
}

} // namespace photoimport
