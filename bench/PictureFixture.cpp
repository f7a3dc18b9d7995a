/*
 * Writes a noisy gradient test JPEG and raises an error when the file cannot be written.
 */
#include "PictureFixture.h"

#include <QImage>
#include <QImageWriter>
#include <QString>

#include <random>
#include <stdexcept>

namespace bench {

void writeTestJpeg(const std::string& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    // A fixed seed gives the same picture on every run, so each run decodes the same file.
    std::mt19937 random(4000);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int noise = static_cast<int>(random() % 24);
            // Red peaks below 200 + 23 and green likewise, while blue stays below 100 + 46, so the
            // 0xFF mask never wraps a value.
            line[3 * x] = static_cast<uchar>((x * 200 / width + noise) & 0xFF);
            line[3 * x + 1] = static_cast<uchar>((y * 200 / height + noise) & 0xFF);
            line[3 * x + 2] = static_cast<uchar>(((x + y) * 100 / (width + height) + 2 * noise) & 0xFF);
        }
    }
    QImageWriter writer(QString::fromStdString(path), "jpeg");
    writer.setQuality(90);
    if (!writer.write(image)) {
        throw std::runtime_error("cannot write " + path + ": " + writer.errorString().toStdString());
    }
}

} // namespace bench
