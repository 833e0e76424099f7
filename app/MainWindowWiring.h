#pragma once

class AppController;
class MainWindow;
class PrefsWindowController;
class ProgramUpdates;
class QUndoStack;

// Connects the main window's menus and tool bar to the delegate, the
// preferences window, the program updates and the undo stack.
void connectMainWindowMenus(MainWindow &window, AppController &app, PrefsWindowController &prefs,
                            ProgramUpdates &updates, QUndoStack &undoStack);
