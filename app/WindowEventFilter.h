#pragma once

#include <QObject>

class AppController;

// Hands the delegate the activation and close events of every top-level
// window of the program, installed once on the application.
class WindowEventFilter : public QObject
{
public:
    explicit WindowEventFilter(AppController *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppController *m_owner;
};
