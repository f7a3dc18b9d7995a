#pragma once

#include <QIcon>

namespace mainwindow {

enum class ButtonPicture { Add, Change, View, Delete, Print, Settings, About };

// Small pictures of our own, drawn at run time so no image files have to travel with the program.
QIcon pictureFor(ButtonPicture picture);

// The main window's icon: an open address book.
QIcon windowPicture();

} // namespace mainwindow
