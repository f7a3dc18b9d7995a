// The least a Qt tray program does: a hidden window, an icon in the tray with a two-entry menu, an
// event loop. The peer of the tracker at rest.
//
// With --text-window it also shows what the tracker shows when birthdays are due: a window of the
// reminder's size holding two lines of bold text, so the table can tell what showing text costs
// apart from what the tracker itself keeps.

#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QWidget>

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<QTextEdit> showTextWindow() {
    auto window = std::make_unique<QTextEdit>();
    window->setWindowTitle(QStringLiteral("Bench peer tray text"));
    window->resize(383, 266);
    QFont font;
    font.setPixelSize(21);
    font.setBold(true);
    window->setFont(font);
    window->setPlainText(QStringLiteral("Сегодня день рождения у\nИванов Иван Иванович."));
    window->show();
    return window;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bench peer tray"));
    QPixmap picture(16, 16);
    picture.fill(Qt::darkRed);
    QMenu menu;
    menu.addAction(QStringLiteral("Open"));
    menu.addAction(QStringLiteral("Quit"), &application, &QCoreApplication::quit);
    QSystemTrayIcon icon{QIcon(picture)};
    icon.setContextMenu(&menu);
    icon.show();
    std::unique_ptr<QTextEdit> text;
    if (argc > 1 && std::strcmp(argv[1], "--text-window") == 0) {
        text = showTextWindow();
    }
    return QApplication::exec();
}
