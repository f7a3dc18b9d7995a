// The least a Qt program does to show a window: the peer of the address book's start.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bench peer window"));
    window.setFixedSize(421, 405);
    window.show();
    return QApplication::exec();
}
