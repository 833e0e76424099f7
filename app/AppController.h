#pragma once

#include <QObject>
#include <memory>

class MainWindow;

// The application delegate: owns the program's long-lived controllers for the
// whole run and is the facade through which they reach each other. Each
// subsystem declares, in its own folder, the small interface of what it uses
// of the delegate; AppController implements those interfaces and hands itself
// over when it creates the controller.
class AppController : public QObject
{
    Q_OBJECT

public:
    explicit AppController(QObject *parent = nullptr);
    ~AppController() override;

    // Builds the main window and shows it.
    void start();

    MainWindow *mainWindow() const { return m_mainWindow.get(); }

private:
    std::unique_ptr<MainWindow> m_mainWindow;
};
