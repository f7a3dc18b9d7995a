#pragma once

class QCoreApplication;

namespace platform {

// The Russian locale for the whole program, and Qt's own Russian texts for its standard buttons
// and dialogs ("Да", "Нет", "Отмена"). Returns false when the translations are not installed.
bool installRussianLocale(QCoreApplication& application);

} // namespace platform
