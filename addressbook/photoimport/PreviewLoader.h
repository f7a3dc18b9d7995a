#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <optional>

namespace photoimport {

// Decodes dialog previews one at a time on a worker thread, so a big picture never holds up the dialog.
// While one is decoding, only the file asked for last waits its turn: the user has moved past the others.
class PreviewLoader : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ isBusy)

public:
    PreviewLoader(QSize box, QObject* parent);
    void request(const QString& path);
    bool isBusy() const { return busy_; }

signals:
    // The preview of the file asked for last; a null image when it is no picture the import accepts.
    void pictureReady(const QImage& picture);

private:
    void start(const QString& path);
    void finished();

    QSize box_;
    QFutureWatcher<QImage> watcher_;
    std::optional<QString> waiting_;
    bool busy_ = false;
};

} // namespace photoimport
