#include "app/AppController.h"

#include "app/MainWindow.h"

AppController::AppController(QObject *parent)
    : QObject(parent)
{
}

AppController::~AppController() = default;

void AppController::start()
{
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->show();
}
