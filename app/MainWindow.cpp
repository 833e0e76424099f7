#include "app/MainWindow.h"

#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_tabs(new QTabWidget(this))
    , m_statusLine(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Vellumar"));
    setObjectName(QStringLiteral("main_window"));
    setCentralWidget(m_tabs);
    statusBar()->addWidget(m_statusLine, 1);
    resize(1100, 720);
}

void MainWindow::setStatusText(const QString &text) { m_statusLine->setText(text); }

QString MainWindow::statusText() const { return m_statusLine->text(); }
