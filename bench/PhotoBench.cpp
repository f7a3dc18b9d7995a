// The photo import of a 4000 x 3000 JPEG beside ImageMagick's own convert doing the Mitchell resize
// of the same file.

#include "BenchApp.h"
#include "PictureFixture.h"
#include "ProcessRun.h"

#include <DecoderSetup.h>
#include <PhotoPipeline.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Built once and shared by both benchmarks. The constructor writes the 4000 x 3000 JPEG before any
// timing. dir is declared first, so its path exists when jpeg and bmp are built from it.
struct PhotoFixture {
    QTemporaryDir dir;
    std::string jpeg = dir.path().toStdString() + "/x.jpg";
    std::string bmp = dir.path().toStdString() + "/out.bmp";
    PhotoFixture() { bench::writeTestJpeg(jpeg, 4000, 3000); }
};

void loadPhoto(benchmark::State& state, PhotoFixture& fixture) {
    // Decoder setup runs once before the loop, so only the imports are timed.
    photoimport::initializePhotoDecoder();
    const QString path = QString::fromStdString(fixture.jpeg);
    for (auto _ : state) {
        QImage result;
        try {
            result = photoimport::importPhotoFile(path);
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
        // 120 x 90 keeps the source's 4:3 shape and is the same size convert is asked for below.
        if (result.width() != 120 || result.height() != 90) {
            state.SkipWithError("the import did not give 120 x 90");
            break;
        }
    }
}

// The distribution's convert itself, not whatever else may stand first in PATH under that name.
std::string convertProgram() {
    return QFileInfo::exists(QStringLiteral("/usr/bin/convert")) ? "/usr/bin/convert" : "convert";
}

void convertResize(benchmark::State& state, PhotoFixture& fixture) {
    const std::string convert = convertProgram();
    for (auto _ : state) {
        try {
            // The trailing ! makes convert give exactly 120 x 90. A failed start or a nonzero exit
            // ends the run with the error text.
            bench::runProcess({convert, fixture.jpeg, "-filter", "Mitchell", "-resize", "120x90!", fixture.bmp});
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchApp app(argc, argv);
    PhotoFixture fixture;
    // std::ref hands the one fixture to each benchmark rather than a copy.
    bench::measure("LoadFoto/ours", loadPhoto, std::ref(fixture));
    bench::measure("LoadFoto/convert", convertResize, std::ref(fixture));
    return app.run();
}
