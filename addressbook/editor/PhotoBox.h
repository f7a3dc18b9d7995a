#pragma once

#include <Picture.h>

#include <QWidget>

#include <optional>

namespace editor {

// The photo box: at most one picture, drawn centred at its own size and cut at the box's edges,
// never scaled. Transparent around the picture, so the panel behind it shows its colour.
class PhotoBox : public QWidget {
public:
    explicit PhotoBox(QWidget* parent = nullptr);

    const std::optional<picture::Picture>& photo() const { return picture_; }
    void setPhoto(std::optional<picture::Picture> picture);
    // The import's rule: an empty box takes a new plain bitmap, a filled one keeps its picture's kind
    // and takes the new pixels.
    void takeImportedPixels(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<picture::Picture> picture_;
};

} // namespace editor
