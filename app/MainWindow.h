#pragma once

#include <QMainWindow>

class QLabel;
class QTabWidget;

// The main window: the tabs of the log, maps and spots, and a status line
// along the bottom that start-up and the heart beat write to.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    QTabWidget *mainTabView() const { return m_tabs; }
    void setStatusText(const QString &text);
    QString statusText() const;

private:
    QTabWidget *m_tabs;
    QLabel *m_statusLine;
};
