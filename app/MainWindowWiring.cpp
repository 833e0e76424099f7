#include "app/MainWindowWiring.h"

#include "app/AppController.h"
#include "app/AppLogCommands.h"
#include "app/MainWindow.h"
#include "app/PrefsWindowController.h"
#include "log/commands/QuitDuringImport.h"
#include "updates/ProgramUpdates.h"

#include <QAction>
#include <QUndoStack>

void connectMainWindowMenus(MainWindow &window, AppController &app, PrefsWindowController &prefs,
                            ProgramUpdates &updates, QUndoStack &undoStack)
{
    QObject::connect(window.preferencesAction(), &QAction::triggered, &prefs,
                     &PrefsWindowController::bringPrefsForward);
    QObject::connect(window.toggleToolbarAction(), &QAction::triggered, &app, &AppController::toggleToolBar);
    QObject::connect(window.undoAction(), &QAction::triggered, &app, [&app] { app.undo(QStringLiteral("Undo")); });
    QObject::connect(window.redoAction(), &QAction::triggered, &app, [&app] { app.redo(QStringLiteral("Redo")); });
    QObject::connect(window.checkForUpdatesAction(), &QAction::triggered, &app,
                     [&updates] { updates.checkForUpdatesCommand(); });
    QObject::connect(window.updateInternetFilesAction(), &QAction::triggered, &app,
                     [&updates] { updates.updateInternetFiles(); });
    QObject::connect(window.downloadApplicationAction(), &QAction::triggered, &app,
                     [&updates] { updates.downloadApplication(); });
    QObject::connect(&undoStack, &QUndoStack::canUndoChanged, window.undoAction(), &QAction::setEnabled);
    QObject::connect(&undoStack, &QUndoStack::canRedoChanged, window.redoAction(), &QAction::setEnabled);
    // The main window is the program: closing it, like the menu's Quit, asks
    // to end the run, which a full-screen map refuses and a running program
    // postpones until its controllers have stopped. During an import the
    // operator first chooses whether it stops; a quit by signal asks nobody.
    QObject::connect(window.quitAction(), &QAction::triggered, &window, &QWidget::close);
    window.setCloseGuard([&app] {
        AppLogCommands *logCommands = app.logCommands();
        if (logCommands && !app.shuttingDown() && !logCommands->quitDuringImport().quitMayProceed())
            return false;
        return app.quitRequested();
    });
}
