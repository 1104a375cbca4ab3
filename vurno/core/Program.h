// The program's life: start (the main window and the login), logout (every
// window closed, then a fresh start) and the end.
#pragma once

#include <QPointer>

namespace vurno {

class frmUtama;

// Starts the program: loads the main window (settings, database, menus off)
// and shows the login window in it.
void startProgram();

// Closes every screen, releases the connection and starts afresh with the
// login window on a newly loaded main window.
void logout();

// Closes every screen, releases the connection and closes the main window;
// the program ends when no window remains.
void quitProgram();

// The main window while it is open; never re-created by asking.
QPointer<frmUtama> mainWindow();

}  // namespace vurno
