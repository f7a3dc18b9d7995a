// The least a Qt program does to show a window: the peer of the address book's start.
// With --text-window the window holds one line of text, laid out before the window is mapped, as any
// window with a label or a list must: the fonts are then set up before the window shows, where the bare
// window sets them up only when it first paints. The table shows the start beside both.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bench peer window"));
    window.setFixedSize(421, 405);
    if (argc > 1 && std::strcmp(argv[1], "--text-window") == 0) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("Записная книжка"), &window));
    }
    window.show();
    return QApplication::exec();
}
