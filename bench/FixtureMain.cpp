// Writes the generated fixtures for the whole-process rows:
//   bench_fixture book <Base.dat path> <live contacts>   (10 % free slots, birthdays today and soon)
//   bench_fixture abook <path> <live contacts>         (the same contacts in abook's own format)
//   bench_fixture jpeg <path> <width> <height>

#include "AbookFixture.h"
#include "ContactFixture.h"
#include "PictureFixture.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <string>

namespace {

int usage() {
    std::fputs("usage: bench_fixture book|abook <path> <contacts> | jpeg <path> <width> <height>\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    try {
        const std::string what = argc > 1 ? argv[1] : "";
        if (what == "book" && argc == 4) {
            bench::BookShape shape;
            shape.liveContacts = std::stoi(argv[3]);
            bench::writeBaseFile(argv[2], bench::makeBook(shape));
            return 0;
        }
        if (what == "abook" && argc == 4) {
            bench::BookShape shape;
            shape.liveContacts = std::stoi(argv[3]);
            bench::writeAbookFile(argv[2], bench::makeBook(shape));
            return 0;
        }
        if (what == "jpeg" && argc == 5) {
            bench::writeTestJpeg(argv[2], std::stoi(argv[3]), std::stoi(argv[4]));
            return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_fixture: %s\n", error.what());
        return 1;
    }
    return usage();
}
