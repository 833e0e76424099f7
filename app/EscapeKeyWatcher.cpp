#include "app/EscapeKeyWatcher.h"

#include <QEvent>
#include <QKeyEvent>

EscapeKeyWatcher::EscapeKeyWatcher(QObject *parent)
    : QObject(parent)
{
}

bool EscapeKeyWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // A key press may reach the filter once per widget it travels through;
    // marking it again changes nothing.
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
        m_escapePressed = true;
    return QObject::eventFilter(watched, event);
}
